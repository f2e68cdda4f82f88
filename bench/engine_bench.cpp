// Every engine of every family that this processor runs, forced in turn, on
// a 64 KiB buffer: the digests of the family's representative (MD5, SHA-1,
// SHA-256, SHA-512, SHA3-256). Not paired with OpenSSL; the pairs elsewhere
// use the engine chosen automatically.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_data.h"
#include "digest/engines.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "digest/sha2.h"
#include "digest/sha3.h"

namespace {

using digest::engines::Family;

void DigestOnce(Family family, const std::string& data) {
    switch (family) {
        case Family::MD5: benchmark::DoNotOptimize(digest::MemoryMD5(data.data(), data.size())); return;
        case Family::SHA1: benchmark::DoNotOptimize(digest::MemorySHA1(data.data(), data.size())); return;
        case Family::SHA256:
            benchmark::DoNotOptimize(digest::MemorySHA2(digest::TSHA2HashSize::sha256, data.data(), data.size()));
            return;
        case Family::SHA512:
            benchmark::DoNotOptimize(digest::MemorySHA2(digest::TSHA2HashSize::sha512, data.data(), data.size()));
            return;
        case Family::Keccak:
            benchmark::DoNotOptimize(
                digest::MemorySHA3(digest::TKeccakHashSize::SHA3_256, data.data(), data.size(), 256));
            return;
    }
}

const bool kRegistered = [] {
    for (Family family : digest::engines::kFamilies) {
        for (std::string_view engine : digest::engines::usable_engines(family)) {
            const std::string name = "engine/" + std::string(digest::engines::family_name(family)) + "/" +
                                     std::string(engine) + "/memory";
            benchmark::RegisterBenchmark(name.c_str(), [family, engine](benchmark::State& state) {
                digest::engines::force_engine(family, engine);
                const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
                for (auto _ : state) DigestOnce(family, data);
                state.SetBytesProcessed(state.iterations() * state.range(0));
                digest::engines::force_engine(family, "");
            })->Arg(64 << 10);
        }
    }
    return true;
}();

}  // namespace
