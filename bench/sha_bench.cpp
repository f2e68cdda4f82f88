// SHA-1 and SHA-2 throughput, ours beside OpenSSL's on the same buffers, each
// pair run one after the other.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <string>

#include "digest/sha1.h"
#include "digest/sha2.h"
#include "bench_data.h"

namespace {

// Times our one-shot digest of the shared buffer; Digest is any callable taking a pointer and a
// size, so both the SHA-1 function and the SHA-2 lambdas fit.
template <class Digest>
void Ours(benchmark::State& state, Digest digest) {
    const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(digest(data.data(), data.size()));
    // Bytes counted per run give throughput: 100 iterations of 64 KiB report 6,553,600 bytes.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void OpenSsl(benchmark::State& state, const EVP_MD* md) {
    const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        // One-shot EVP call; a null engine selects OpenSSL's default implementation, and the
        // length it writes goes unused.
        EVP_Digest(data.data(), data.size(), out, &length, md, nullptr);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

template <class Digest>
void RegisterPair(const std::string& name, Digest digest, const EVP_MD* md) {
    // 65,536 and 16,777,216 bytes.
    for (std::int64_t size : {std::int64_t{64} << 10, std::int64_t{16} << 20}) {
        // Each ours/ benchmark is registered right before its openssl/ twin with the same suffix,
        // so the pair runs back to back and the ratio reporter can match them.
        benchmark::RegisterBenchmark(("ours/" + name + "/memory").c_str(),
                                     [digest](benchmark::State& s) { Ours(s, digest); })
            ->Arg(size);
        benchmark::RegisterBenchmark(("openssl/" + name + "/memory").c_str(),
                                     [md](benchmark::State& s) { OpenSsl(s, md); })
            ->Arg(size);
    }
}

// Binds the size so the SHA-2 call takes the same (pointer, size) shape as MemorySHA1.
void RegisterSHA2(const std::string& name, digest::TSHA2HashSize size, const EVP_MD* md) {
    RegisterPair(
        name, [size](const void* p, std::size_t n) { return digest::MemorySHA2(size, p, n); }, md);
}

// Runs during static initialisation, so every benchmark is registered before main starts the run.
const bool kRegistered = [] {
    using digest::TSHA2HashSize;
    RegisterPair("SHA1", digest::MemorySHA1, EVP_sha1());
    RegisterSHA2("SHA224", TSHA2HashSize::sha224, EVP_sha224());
    RegisterSHA2("SHA256", TSHA2HashSize::sha256, EVP_sha256());
    RegisterSHA2("SHA384", TSHA2HashSize::sha384, EVP_sha384());
    RegisterSHA2("SHA512", TSHA2HashSize::sha512, EVP_sha512());
    RegisterSHA2("SHA512_224", TSHA2HashSize::sha512_224, EVP_sha512_224());
    RegisterSHA2("SHA512_256", TSHA2HashSize::sha512_256, EVP_sha512_256());
    return true;
}();

}  // namespace
