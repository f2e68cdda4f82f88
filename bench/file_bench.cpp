// A whole file through the library's file entry point against OpenSSL fed
// from the same file in the same piece size: MD5 on 256 MiB read from the
// page cache.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench_data.h"
#include "support/units.h"

namespace {

constexpr std::size_t kFileSize = 256u << 20;

// A 256 MiB file in the temporary folder, written once and removed at exit.
const std::string& BenchFile() {
    static const std::string name = [] {
        std::string path = "/tmp/digest-bench-XXXXXX";
        const int fd = ::mkstemp(path.data());
        const std::string& block = BenchData(16u << 20);
        for (std::size_t done = 0; done < kFileSize; done += block.size()) {
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
        }
        ::close(fd);
        std::atexit([] { std::remove(BenchFile().c_str()); });
        return path;
    }();
    return name;
}

template <class U>
void OursFile(benchmark::State& state) {
    const std::string& name = BenchFile();
    for (auto _ : state) benchmark::DoNotOptimize(U::File(name));
    state.SetBytesProcessed(state.iterations() * kFileSize);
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
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

using testing_support::units::MD5;

}  // namespace

BENCHMARK(OursFile<MD5>)->Name("ours/MD5/file_256MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSslFile<MD5>)->Name("openssl/MD5/file_256MiB")->Unit(benchmark::kMillisecond);
