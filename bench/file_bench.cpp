// A whole file through the library's file entry point against OpenSSL fed
// from the same file in the same piece size: MD5 on 256 MiB read from the
// page cache.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench_file.h"
#include "support/units.h"

namespace {

template <class U>
void OursFile(benchmark::State& state) {
    const std::string& name = BenchFile();
    for (auto _ : state) benchmark::DoNotOptimize(U::File(name));
    state.SetBytesProcessed(state.iterations() * kBenchFileSize);
}

template <class U>
void OpenSslFile(benchmark::State& state) {
    const std::string& name = BenchFile();
    const EVP_MD* md = EVP_get_digestbyname(U::kOpenSsl);
    std::unique_ptr<char[]> piece(new char[U::kPiece]);
    unsigned char out[EVP_MAX_MD_SIZE];
    for (auto _ : state) {
        FILE* file = std::fopen(name.c_str(), "rb");
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, md, nullptr);
        for (std::size_t got; (got = std::fread(piece.get(), 1, U::kPiece, file)) > 0;) {
            EVP_DigestUpdate(context, piece.get(), got);
        }
        EVP_DigestFinal_ex(context, out, nullptr);
        EVP_MD_CTX_free(context);
        std::fclose(file);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * kBenchFileSize);
}

using testing_support::units::MD5;

}  // namespace

BENCHMARK(OursFile<MD5>)->Name("ours/MD5/file_256MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSslFile<MD5>)->Name("openssl/MD5/file_256MiB")->Unit(benchmark::kMillisecond);
