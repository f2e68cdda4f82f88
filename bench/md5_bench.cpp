// MD5 throughput, ours beside OpenSSL's on the same buffers and file, each
// pair run one after the other.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "digest/md5.h"
#include "ratio_reporter.h"

namespace {

// 256 MiB is written as sixteen 16 MiB blocks; the write loop adds a whole block each time, so it
// writes exactly kFileSize bytes only while kFileSize is a multiple of 16 MiB.
constexpr std::size_t kFileSize = 256u << 20;
// OpenSSL's side reads the file in pieces of this size and hands each piece to EVP_DigestUpdate as
// it is read.
constexpr std::size_t kPiece = 1u << 20;

// Returns the 64 KiB copy only when asked for exactly 64 KiB; any other size gets the whole 16 MiB
// buffer.
const std::string& Buffer(std::size_t size) {
    static std::string data = [] {
        std::string bytes(16u << 20, '\0');
        // The pattern is i * 131 plus i >> 9, truncated to a byte; the shift term moves the
        // pattern every 512 bytes, so it does not repeat every 256 bytes.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 9));
        return bytes;
    }();
    // A separate string of the first 64 KiB, so that its size() is exactly 64 KiB and matches the
    // argument of the small benchmarks.
    static std::string small = data.substr(0, 64u << 10);
    return size == small.size() ? small : data;
}

// A 256 MiB file in the temporary folder, written once and removed at exit.
const std::string& BenchFile() {
    // Made once on first call: mkstemp replaces the XXXXXX of the path in place and opens the
    // file, which is then filled from the 16 MiB buffer.
    static const std::string name = [] {
        std::string path = "/tmp/digest-bench-XXXXXX";
        int fd = ::mkstemp(path.data());
        const std::string& block = Buffer(16u << 20);
        for (std::size_t done = 0; done < kFileSize; done += block.size()) {
            // A short or failed write aborts the run.
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
        }
        ::close(fd);
        // The exit handler calls BenchFile() again, which returns the static name that has already
        // been made, and removes that file.
        std::atexit([] { std::remove(BenchFile().c_str()); });
        return path;
    }();
    return name;
}

void OpenSslDigest(const void* data, std::size_t size, unsigned char* out) {
    unsigned int length = 0;
    // One-shot digest; the output length it writes is not used.
    EVP_Digest(data, size, out, &length, EVP_md5(), nullptr);
}

void OursMemory(benchmark::State& state) {
    const std::string& data = Buffer(state.range(0));
    // Each iteration digests the whole buffer; DoNotOptimize keeps the result so that the call is
    // not removed.
    for (auto _ : state) benchmark::DoNotOptimize(digest::MemoryMD5(data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void OpenSslMemory(benchmark::State& state) {
    const std::string& data = Buffer(state.range(0));
    unsigned char out[EVP_MAX_MD_SIZE];
    for (auto _ : state) {
        OpenSslDigest(data.data(), data.size(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void OursFile(benchmark::State& state) {
    const std::string& name = BenchFile();
    for (auto _ : state) benchmark::DoNotOptimize(digest::FileMD5(name));
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

// OpenSSL fed from the same file in the same 1 MiB pieces.
void OpenSslFile(benchmark::State& state) {
    const std::string& name = BenchFile();
    std::unique_ptr<char[]> piece(new char[kPiece]);
    unsigned char out[EVP_MAX_MD_SIZE];
    for (auto _ : state) {
        // The file is reopened and a new context made on every iteration, so each pass reads from
        // the start and that setup is timed as well.
        FILE* file = std::fopen(name.c_str(), "rb");
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
        // fread returns 0 at end of file, which ends the loop; the last piece may be shorter than
        // 1 MiB.
        for (std::size_t got; (got = std::fread(piece.get(), 1, kPiece, file)) > 0;) {
            EVP_DigestUpdate(context, piece.get(), got);
        }
        EVP_DigestFinal_ex(context, out, nullptr);
        EVP_MD_CTX_free(context);
        std::fclose(file);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

}  // namespace

// Pairs registered side by side so that each pair runs back to back.
BENCHMARK(OursMemory)->Name("ours/MD5/memory")->Arg(64 << 10);
BENCHMARK(OpenSslMemory)->Name("openssl/MD5/memory")->Arg(64 << 10);
BENCHMARK(OursMemory)->Name("ours/MD5/memory")->Arg(16 << 20);
BENCHMARK(OpenSslMemory)->Name("openssl/MD5/memory")->Arg(16 << 20);
// Milliseconds, since one pass over 256 MiB takes far longer than a microsecond.
BENCHMARK(OursFile)->Name("ours/MD5/file_256MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSslFile)->Name("openssl/MD5/file_256MiB")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunWithRatios(argc, argv); }
