// Throughput of the eleven Keccak variants on 64 KiB and 16 MiB buffers, with
// OpenSSL beside the SHA-3 and SHAKE variants (OpenSSL has no pre-standard
// Keccak), each pair run one after the other. SHAKE outputs are 256 bits.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <string>

#include "bench_data.h"
#include "digest/sha3.h"

namespace {

constexpr std::uint32_t kOutputBits = 256;

void Ours(benchmark::State& state, digest::TKeccakHashSize size) {
    const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(digest::MemorySHA3(size, data.data(), data.size(), kOutputBits));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// One-shot digest through the EVP interface; extendable-output functions are
// finished with EVP_DigestFinalXOF for the same output length as ours.
void OpenSsl(benchmark::State& state, const EVP_MD* md) {
    const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
    const bool extendable = (EVP_MD_get_flags(md) & EVP_MD_FLAG_XOF) != 0;
    unsigned char out[EVP_MAX_MD_SIZE];
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    for (auto _ : state) {
        EVP_DigestInit_ex(context, md, nullptr);
        EVP_DigestUpdate(context, data.data(), data.size());
        if (extendable) {
            EVP_DigestFinalXOF(context, out, kOutputBits / 8);
        } else {
            EVP_DigestFinal_ex(context, out, nullptr);
        }
        benchmark::DoNotOptimize(out);
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

struct Variant {
    const char* label;
    digest::TKeccakHashSize size;
    const EVP_MD* (*peer)();  // nullptr: OpenSSL has no such function
};

const bool kRegistered = [] {
    using V = digest::TKeccakHashSize;
    const Variant variants[] = {
        {"Keccak224", V::Keccak224, nullptr}, {"Keccak256", V::Keccak256, nullptr},
        {"Keccak384", V::Keccak384, nullptr}, {"Keccak512", V::Keccak512, nullptr},
        {"Keccak_b", V::Keccak_b, nullptr},   {"SHA3_224", V::SHA3_224, EVP_sha3_224},
        {"SHA3_256", V::SHA3_256, EVP_sha3_256}, {"SHA3_384", V::SHA3_384, EVP_sha3_384},
        {"SHA3_512", V::SHA3_512, EVP_sha3_512}, {"SHAKE128", V::SHAKE128, EVP_shake128},
        {"SHAKE256", V::SHAKE256, EVP_shake256},
    };
    for (const Variant& variant : variants) {
        for (std::int64_t bytes : {std::int64_t{64} << 10, std::int64_t{16} << 20}) {
            const std::string name = std::string(variant.label) + "/memory";
            const V size = variant.size;
            benchmark::RegisterBenchmark(("ours/" + name).c_str(),
                                         [size](benchmark::State& s) { Ours(s, size); })
                ->Arg(bytes);
            if (variant.peer == nullptr) continue;
            const EVP_MD* md = variant.peer();
            benchmark::RegisterBenchmark(("openssl/" + name).c_str(),
                                         [md](benchmark::State& s) { OpenSsl(s, md); })
                ->Arg(bytes);
        }
    }
    return true;
}();

}  // namespace
