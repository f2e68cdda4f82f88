// Several digests of one message: the one-pass entry points against the same
// digests computed one after another (ours), and against OpenSSL's contexts
// fed the same 16 KiB pieces in one pass, on a 16 MiB buffer and a cached
// 256 MiB file. OpenSSL has no pre-standard Keccak: SHA-3 of the same size
// stands in for the Keccak submission functions and SHAKE256 for Keccak_b;
// extendable outputs are 256 bits everywhere.
//
// Names: onepass/<set>/... (one thread), threads2/<set>/... (two threads),
// separate/<set>/... (our units one after another), openssl/<set>/....
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bench_file.h"
#include "digest/multi.h"
#include "support/units.h"

namespace {

namespace units = testing_support::units;
using digest::TKeccakHashSize;
using digest::TSHA2HashSize;

// The memory benchmarks hash this many bytes of BenchData on every iteration.
constexpr std::size_t kBuffer = 16u << 20;
// Each OpenSSL context is given the data this many bytes at a time, so a 16 MiB buffer reaches
// every context as 1024 pieces.
constexpr std::size_t kOpenSslPiece = 16 * 1024;
// The OpenSSL file benchmark reads 1 MiB at a time, and Update then splits each read into 64
// pieces of 16 KiB.
constexpr std::size_t kFilePiece = 1u << 20;

// A set of digests as the three sides see it.
struct Set {
    // The set's label, the second part of every benchmark name registered for it.
    const char* name;
    // Handed to MemoryMulti and FileMulti for the one-pass and two-thread runs.
    digest::TMultiSet ours;
    // Computes every digest of the set in turn over the whole buffer, one full pass per digest.
    void (*separate)(const void*, std::size_t);
    // Some names can appear more than once; each entry gets its own context, so a repeated name is
    // computed again.
    std::vector<const char*> openssl;  // EVP names
};

template <class L>
void SeparatePasses(const void* p, std::size_t n) {
    // ForEach calls the lambda once per unit type of L; each call makes a full Memory pass over
    // the n bytes.
    L::ForEach([&]<class U>() { benchmark::DoNotOptimize(U::Memory(p, n)); });
}

using Four = units::List<units::MD5, units::SHA1, units::SHA2<units::S2::sha256>, units::SHA2<units::S2::sha512>>;
// The fourteen that OpenSSL has as well: all but the Keccak submission
// variants.
using S2 = units::S2;
using S3 = units::S3;
using Fourteen = units::List<units::MD5, units::SHA1, units::SHA2<S2::sha224>, units::SHA2<S2::sha256>,
                             units::SHA2<S2::sha384>, units::SHA2<S2::sha512>, units::SHA2<S2::sha512_224>,
                             units::SHA2<S2::sha512_256>, units::SHA3<S3::SHA3_224>, units::SHA3<S3::SHA3_256>,
                             units::SHA3<S3::SHA3_384>, units::SHA3<S3::SHA3_512>, units::SHA3<S3::SHAKE128>,
                             units::SHA3<S3::SHAKE256>>;

// Built once on first call; the registered benchmarks keep references to these elements, so the
// vector is never changed after it is built.
const std::vector<Set>& Sets() {
    static const std::vector<Set> sets = [] {
        std::vector<Set> all;
        // The OpenSSL list has nineteen names, the SHA-3 names and SHAKE256 appearing twice, so
        // OpenSSL computes as many digests as the nineteen of our set.
        all.push_back({"all19", digest::TMultiSet::All(256), SeparatePasses<units::All>,
                       {"MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512", "SHA512-224", "SHA512-256",
                        "SHA3-224", "SHA3-256", "SHA3-384", "SHA3-512", "SHAKE256", "SHA3-224", "SHA3-256",
                        "SHA3-384", "SHA3-512", "SHAKE128", "SHAKE256"}});
        digest::TMultiSet fourteen;
        fourteen.AddMD5().AddSHA1();
        for (TSHA2HashSize size : {TSHA2HashSize::sha224, TSHA2HashSize::sha256, TSHA2HashSize::sha384,
                                   TSHA2HashSize::sha512, TSHA2HashSize::sha512_224, TSHA2HashSize::sha512_256}) {
            fourteen.AddSHA2(size);
        }
        for (TKeccakHashSize size : {TKeccakHashSize::SHA3_224, TKeccakHashSize::SHA3_256, TKeccakHashSize::SHA3_384,
                                     TKeccakHashSize::SHA3_512, TKeccakHashSize::SHAKE128, TKeccakHashSize::SHAKE256}) {
            // Every SHA-3 variant is added with 256 as its second argument.
            fourteen.AddSHA3(size, 256);
        }
        all.push_back({"openssl14", fourteen, SeparatePasses<Fourteen>,
                       {"MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512", "SHA512-224", "SHA512-256",
                        "SHA3-224", "SHA3-256", "SHA3-384", "SHA3-512", "SHAKE128", "SHAKE256"}});
        digest::TMultiSet sha3;
        // Walks every TKeccakHashSize value from zero up to SHAKE256 in enum order, casting the
        // counter back to the enum.
        for (std::uint32_t v = 0; v <= static_cast<std::uint32_t>(TKeccakHashSize::SHAKE256); ++v) {
            sha3.AddSHA3(static_cast<TKeccakHashSize>(v), 256);
        }
        all.push_back({"sha3x11", sha3, SeparatePasses<units::SHA3Variants>,
                       {"SHA3-224", "SHA3-256", "SHA3-384", "SHA3-512", "SHAKE256", "SHA3-224", "SHA3-256",
                        "SHA3-384", "SHA3-512", "SHAKE128", "SHAKE256"}});
        digest::TMultiSet sha512;
        for (TSHA2HashSize size : {TSHA2HashSize::sha384, TSHA2HashSize::sha512, TSHA2HashSize::sha512_224,
                                   TSHA2HashSize::sha512_256}) {
            sha512.AddSHA2(size);
        }
        all.push_back({"sha512x4", sha512,
                       SeparatePasses<units::List<units::SHA2<units::S2::sha384>, units::SHA2<units::S2::sha512>,
                                                  units::SHA2<units::S2::sha512_224>,
                                                  units::SHA2<units::S2::sha512_256>>>,
                       {"SHA384", "SHA512", "SHA512-224", "SHA512-256"}});
        digest::TMultiSet four;
        four.AddMD5().AddSHA1().AddSHA2(TSHA2HashSize::sha256).AddSHA2(TSHA2HashSize::sha512);
        all.push_back({"md5+sha1+sha256+sha512", four, SeparatePasses<Four>, {"MD5", "SHA1", "SHA256", "SHA512"}});
        return all;
    }();
    return sets;
}

// OpenSSL's contexts of a set, fed piece by piece in one pass.
class OpenSslContexts {
public:
    // Looks each name up with EVP_get_digestbyname and records whether it is extendable, so that
    // Final can pick the matching call.
    explicit OpenSslContexts(const std::vector<const char*>& names) {
        for (const char* name : names) {
            const EVP_MD* md = EVP_get_digestbyname(name);
            contexts_.push_back({EVP_MD_CTX_new(), md, (EVP_MD_get_flags(md) & EVP_MD_FLAG_XOF) != 0});
        }
    }
    // Frees each context made by the constructor.
    ~OpenSslContexts() {
        for (const Context& c : contexts_) EVP_MD_CTX_free(c.context);
    }
    // Starts every context afresh; it is called before each pass, because Final ends the previous
    // one.
    void Init() {
        for (const Context& c : contexts_) EVP_DigestInit_ex(c.context, c.md, nullptr);
    }
    void Update(const std::uint8_t* data, std::size_t size) {
        // The outer loop walks the pieces and the inner one the contexts, so each piece reaches
        // every context before the next is touched: one pass over the data. For 1 MiB + 5 bytes
        // there are 64 full pieces, and min gives the last one 5 bytes.
        for (std::size_t done = 0; done < size; done += kOpenSslPiece) {
            const std::size_t piece = std::min(kOpenSslPiece, size - done);
            for (const Context& c : contexts_) EVP_DigestUpdate(c.context, data + done, piece);
        }
    }
    void Final() {
        unsigned char out[EVP_MAX_MD_SIZE];
        for (const Context& c : contexts_) {
            // 32 bytes of output, 256 bits, from each extendable context; the others write their
            // fixed length.
            if (c.extendable) EVP_DigestFinalXOF(c.context, out, 32);
            else EVP_DigestFinal_ex(c.context, out, nullptr);
            // Keeps each context's output in use so that the finalisation is not removed.
            benchmark::DoNotOptimize(out);
        }
    }

private:
    struct Context {
        EVP_MD_CTX* context;
        const EVP_MD* md;
        bool extendable;
    };
    std::vector<Context> contexts_;
};

// Bytes per iteration times iterations, the figure RatioReporter reads as bytes_per_second.
void Bytes(benchmark::State& state, std::size_t size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Seven benchmarks per set, in this order: onepass, threads2, separate and openssl on memory, then
// onepass, threads2 and openssl on the file; there is no separate run on the file.
const bool kRegistered = [] {
    for (const Set& set : Sets()) {
        const std::string memory = std::string(set.name) + "/memory";
        const std::string file = std::string(set.name) + "/file_256MiB";
        // The lambdas capture the set by reference into the static vector from Sets().
        benchmark::RegisterBenchmark(("onepass/" + memory).c_str(), [&set](benchmark::State& state) {
            const std::string& data = BenchData(kBuffer);
            for (auto _ : state) benchmark::DoNotOptimize(digest::MemoryMulti(set.ours, data.data(), data.size()));
            Bytes(state, kBuffer);
        });
        benchmark::RegisterBenchmark(("threads2/" + memory).c_str(), [&set](benchmark::State& state) {
            const std::string& data = BenchData(kBuffer);
            for (auto _ : state) benchmark::DoNotOptimize(digest::MemoryMulti(set.ours, data.data(), data.size(), 2));
            Bytes(state, kBuffer);
        })->UseRealTime();
        benchmark::RegisterBenchmark(("separate/" + memory).c_str(), [&set](benchmark::State& state) {
            const std::string& data = BenchData(kBuffer);
            for (auto _ : state) set.separate(data.data(), data.size());
            Bytes(state, kBuffer);
        });
        benchmark::RegisterBenchmark(("openssl/" + memory).c_str(), [&set](benchmark::State& state) {
            const std::string& data = BenchData(kBuffer);
            // The contexts are made before the timed loop, so only Init, Update and Final are
            // measured.
            OpenSslContexts contexts(set.openssl);
            for (auto _ : state) {
                contexts.Init();
                contexts.Update(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
                contexts.Final();
            }
            Bytes(state, kBuffer);
        });
        benchmark::RegisterBenchmark(("onepass/" + file).c_str(), [&set](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(digest::FileMulti(set.ours, BenchFile()));
            Bytes(state, kBenchFileSize);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("threads2/" + file).c_str(), [&set](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(digest::FileMulti(set.ours, BenchFile(), 2));
            Bytes(state, kBenchFileSize);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("openssl/" + file).c_str(), [&set](benchmark::State& state) {
            OpenSslContexts contexts(set.openssl);
            std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[kFilePiece]);
            for (auto _ : state) {
                // Reopened each iteration so that every pass reads the whole file from the start.
                std::FILE* in = std::fopen(BenchFile().c_str(), "rb");
                contexts.Init();
                for (std::size_t got; (got = std::fread(piece.get(), 1, kFilePiece, in)) > 0;) {
                    contexts.Update(piece.get(), got);
                }
                contexts.Final();
                std::fclose(in);
            }
            Bytes(state, kBenchFileSize);
        })->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
