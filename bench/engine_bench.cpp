// Every engine of every family that this processor runs, forced in turn, on
// a 64 KiB buffer: the digest of the family's representative (MD5, SHA-1,
// SHA-256, SHA-512, SHA3-256). Not paired with OpenSSL; the pairs elsewhere
// use the engine chosen automatically.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

#include "bench_data.h"
#include "digest/engines/registry.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "digest/sha2.h"
#include "digest/sha3.h"

namespace {

using Digest = std::function<void(const std::string&)>;

// The digest that stands for each family, by family name.
const std::map<std::string_view, Digest>& Representatives() {
    static const std::map<std::string_view, Digest> digests = {
        {"MD5", [](const std::string& d) { benchmark::DoNotOptimize(digest::MemoryMD5(d.data(), d.size())); }},
        {"SHA1", [](const std::string& d) { benchmark::DoNotOptimize(digest::MemorySHA1(d.data(), d.size())); }},
        {"SHA256",
         [](const std::string& d) {
             benchmark::DoNotOptimize(digest::MemorySHA2(digest::TSHA2HashSize::sha256, d.data(), d.size()));
         }},
        {"SHA512",
         [](const std::string& d) {
             benchmark::DoNotOptimize(digest::MemorySHA2(digest::TSHA2HashSize::sha512, d.data(), d.size()));
         }},
        {"Keccak",
         [](const std::string& d) {
             benchmark::DoNotOptimize(
                 digest::MemorySHA3(digest::TKeccakHashSize::SHA3_256, d.data(), d.size(), 256));
         }},
    };
    return digests;
}

const bool kRegistered = [] {
    for (digest::engines::FamilyControl* family : digest::engines::AllFamilies()) {
        const Digest& once = Representatives().at(family->Name());
        for (std::string_view engine : family->UsableEngines()) {
            const std::string name =
                "engine/" + std::string(family->Name()) + "/" + std::string(engine) + "/memory";
            benchmark::RegisterBenchmark(name.c_str(), [family, engine, &once](benchmark::State& state) {
                family->Force(engine);
                const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
                for (auto _ : state) once(data);
                state.SetBytesProcessed(state.iterations() * state.range(0));
                family->Force("");
            })->Arg(64 << 10);
        }
    }
    return true;
}();

}  // namespace
