// Every engine of every family that this processor runs, forced in turn, on
// a 64 KiB buffer: the digest that stands for the family. Not paired with
// OpenSSL; the pairs elsewhere use the engine chosen automatically.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_data.h"
#include "support/units.h"

namespace {

namespace units = testing_support::units;

// One digest per engine family, a row each.
using Representatives = units::List<units::MD5, units::SHA1, units::SHA2<units::S2::sha256>,
                                    units::SHA2<units::S2::sha512>, units::SHA3<units::S3::SHA3_256>>;

const bool kRegistered = [] {
    Representatives::ForEach([]<class U>() {
        digest::engines::FamilyControl& family = U::Family();
        for (std::string_view engine : family.UsableEngines()) {
            const std::string name =
                "engine/" + std::string(family.Name()) + "/" + std::string(engine) + "/memory";
            benchmark::RegisterBenchmark(name.c_str(), [&family, engine](benchmark::State& state) {
                family.Force(engine);
                const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
                for (auto _ : state) benchmark::DoNotOptimize(U::Memory(data.data(), data.size()));
                state.SetBytesProcessed(state.iterations() * state.range(0));
                family.Force("");
            })->Arg(64 << 10);
        }
    });
    return true;
}();

}  // namespace
