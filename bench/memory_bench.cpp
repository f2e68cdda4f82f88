// Throughput of every digest of the suite on the same 64 KiB and 16 MiB
// buffers, ours beside OpenSSL's, each pair run one after the other. The
// digests are the descriptors of tests/support/units.h; OpenSSL has no
// pre-standard Keccak, so those run alone. Extendable outputs are 256 bits on
// both sides.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <string>

#include "bench_data.h"
#include "support/units.h"

namespace {

constexpr std::size_t kXofBytes = 32;

template <class U>
void Ours(benchmark::State& state) {
    const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(U::Memory(data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// One digest through the EVP interface, the context made once.
void OpenSsl(benchmark::State& state, const EVP_MD* md) {
    const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
    const bool extendable = (EVP_MD_get_flags(md) & EVP_MD_FLAG_XOF) != 0;
    unsigned char out[EVP_MAX_MD_SIZE];
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    for (auto _ : state) {
        EVP_DigestInit_ex(context, md, nullptr);
        EVP_DigestUpdate(context, data.data(), data.size());
        if (extendable) {
            EVP_DigestFinalXOF(context, out, kXofBytes);
        } else {
            EVP_DigestFinal_ex(context, out, nullptr);
        }
        benchmark::DoNotOptimize(out);
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

const bool kRegistered = [] {
    testing_support::units::All::ForEach([]<class U>() {
        const std::string name = std::string(U::kLabel) + "/memory";
        for (std::int64_t size : {std::int64_t{64} << 10, std::int64_t{16} << 20}) {
            benchmark::RegisterBenchmark(("ours/" + name).c_str(), Ours<U>)->Arg(size);
            if (U::kOpenSsl == nullptr) continue;
            const EVP_MD* md = EVP_get_digestbyname(U::kOpenSsl);
            benchmark::RegisterBenchmark(("openssl/" + name).c_str(),
                                         [md](benchmark::State& s) { OpenSsl(s, md); })
                ->Arg(size);
        }
    });
    return true;
}();

}  // namespace
