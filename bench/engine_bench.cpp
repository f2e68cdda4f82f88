// Every engine of every family that this processor runs, forced in turn, on
// a 64 KiB buffer: the digest that stands for the family. Not paired with
// OpenSSL; the pairs elsewhere use the engine chosen automatically.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_data.h"
#include "digest/engines/registry.h"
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

// ---- The fused SHA-512 family (SHA512x4) ------------------------------------
// Every engine of the family, forced in turn, feeding one to four chaining
// values the same 64 KiB of blocks. The bytes processed are the message's,
// so a figure compares directly with one state's throughput in
// engine/SHA512/...: four states at half that figure run twice as fast as
// four separate passes.
const bool kSHA512SharedRegistered = [] {
    static constexpr const char* kStateCounts[] = {"one-state", "two-states", "three-states", "four-states"};
    using digest::engines::sha512Shared;
    for (std::string_view engine : sha512Shared.UsableEngines()) {
        for (std::size_t states = 1; states <= 4; ++states) {
            const std::string name = "engine/" + std::string(sha512Shared.Name()) + "/" + std::string(engine) +
                                     "/" + kStateCounts[states - 1];
            benchmark::RegisterBenchmark(name.c_str(), [engine, states](benchmark::State& state) {
                sha512Shared.Force(engine);
                const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
                const auto* blocks = reinterpret_cast<const std::uint8_t*>(data.data());
                std::uint64_t words[4][8] = {};
                std::uint64_t* pointers[4] = {words[0], words[1], words[2], words[3]};
                for (auto _ : state) {
                    sha512Shared.Run()(pointers, states, blocks, data.size() / 128);
                    benchmark::DoNotOptimize(words);
                }
                state.SetBytesProcessed(state.iterations() * state.range(0));
                sha512Shared.Force("");
            })->Arg(64 << 10);
        }
    }
    return true;
}();
// ---- End of the fused SHA-512 family ----------------------------------------

}  // namespace
