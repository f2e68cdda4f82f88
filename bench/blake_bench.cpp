// BLAKE2b, BLAKE2s and BLAKE3: every engine of their families forced in turn,
// the units beside OpenSSL's BLAKE2 digests and libb2 on the same buffers,
// and the lanes engines on many 4 KiB messages beside the single-message
// forms. Each figure also carries cycles per byte ("cpb", shown with the
// unit "s"), from the core's clock measured once at start.
//
//   engine/<family>/<engine>/<size>          the unit on one message of 64 KiB or 16 MiB
//   ours|openssl|libb2/<digest>/<size>       the pairs (the ratio tables at the end)
//   lanes/<family>/<engine>/4000x4KiB        messages side by side, one per lane
//   single/<digest>/4000x4KiB                the same messages one after another
#include <benchmark/benchmark.h>
#include <blake2.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <openssl/evp.h>

#include <ctime>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench_data.h"
#include "digest/blake2.h"
#include "digest/blake3.h"
#include "digest/engines/blake3_constants.h"
#include "digest/engines/registry.h"

namespace {

namespace engines = digest::engines;
using digest::TBLAKE2HashSize;
using digest::TBLAKE3Mode;

// CPU seconds used by the calling thread alone, so time the thread spends descheduled never enters
// the clock measurement.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The core's cycles per second of this thread's CPU time: a chain of
// dependent vector additions, one a cycle. (A chain of general-purpose
// additions of a constant does not do: recent cores fold some of them away
// and run more than one a cycle.)
double CoreHz() {
    // Measured once, on the first call, and cached in a function-local static. The registration at
    // start-up makes that first call, so the calls made before each timed loop cost nothing.
    static const double hz = [] {
        constexpr long kSteps = 300'000'000;
        const double start = ThreadSeconds();
#if defined(__SSE2__)
        __m128i x = _mm_set1_epi32(1);
        // The register is both the input and the output of each addition, so every step waits for
        // the one before. The step count divided by the CPU seconds taken is then cycles per
        // second: 300,000,000 steps in 0.075 s give 4 GHz.
        for (long i = 0; i < kSteps; ++i) asm volatile("paddd %0, %0" : "+x"(x));
#else
        unsigned long x = 1;
        // The empty asm that ties x to a register only keeps the loop from being removed; the
        // figure here is loop iterations per second.
        for (long i = 0; i < kSteps; ++i) asm volatile("" : "+r"(x));
#endif
        return kSteps / (ThreadSeconds() - start);
    }();
    return hz;
}

void Count(benchmark::State& state, std::int64_t bytesPerIteration) {
    // Bytes digested over all iterations, which Google Benchmark turns into a bytes-per-second
    // rate.
    state.SetBytesProcessed(state.iterations() * bytesPerIteration);
    // The counter's value is bytes divided by Hz. kIsRate divides it by elapsed time and kInvert
    // takes the reciprocal, leaving Hz times seconds over bytes, that is cycles per byte. For
    // example, 16 MiB in 4 ms at 4 GHz is 16,000,000 cycles over 16,777,216 bytes, about 0.95.
    state.counters["cpb"] = benchmark::Counter(static_cast<double>(state.iterations() * bytesPerIteration) / CoreHz(),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 65,536 and 16,777,216 bytes, the two sizes that BenchData keeps.
constexpr std::int64_t kSizes[] = {std::int64_t{64} << 10, std::int64_t{16} << 20};

// Only the two sizes of kSizes occur, so anything under 1 MiB is named 64KiB.
std::string SizeName(std::int64_t size) { return size < (1 << 20) ? "64KiB" : "16MiB"; }

// One message through a unit's memory form.
using Memory = void (*)(const std::string& data);

void Blake2b(const std::string& data) {
    benchmark::DoNotOptimize(digest::MemoryBLAKE2(TBLAKE2HashSize::BLAKE2b, data.data(), data.size(), 512));
}
void Blake2s(const std::string& data) {
    benchmark::DoNotOptimize(digest::MemoryBLAKE2(TBLAKE2HashSize::BLAKE2s, data.data(), data.size(), 256));
}
void Blake3(const std::string& data) {
    benchmark::DoNotOptimize(digest::MemoryBLAKE3(TBLAKE3Mode::Hash, data.data(), data.size(), 256));
}

void RegisterMemory(const std::string& name, std::int64_t size, Memory memory) {
    benchmark::RegisterBenchmark(name.c_str(), [size, memory](benchmark::State& state) {
        // The buffer is fetched and the clock measured before the loop, so neither first-time cost
        // falls in the timed part.
        const std::string& data = BenchData(static_cast<std::size_t>(size));
        CoreHz();
        for (auto _ : state) memory(data);
        Count(state, size);
    });
}

// Every usable engine of a family, forced, under a unit's memory form.
void RegisterEngines(engines::FamilyControl& family, Memory memory) {
    for (std::string_view engine : family.UsableEngines()) {
        for (std::int64_t size : kSizes) {
            const std::string name =
                "engine/" + std::string(family.Name()) + "/" + std::string(engine) + "/" + SizeName(size);
            benchmark::RegisterBenchmark(name.c_str(), [&family, engine, size, memory](benchmark::State& state) {
                // Pins the family to this engine for the run. The empty name afterwards, which the
                // "auto" rows elsewhere also pass, hands the choice back to the automatic one, so
                // later benchmarks see the default engine.
                family.Force(engine);
                const std::string& data = BenchData(static_cast<std::size_t>(size));
                CoreHz();
                for (auto _ : state) memory(data);
                Count(state, size);
                family.Force("");
            });
        }
    }
}

void RegisterOpenSsl(const std::string& name, std::int64_t size, const char* digestName) {
    benchmark::RegisterBenchmark(name.c_str(), [size, digestName](benchmark::State& state) {
        const std::string& data = BenchData(static_cast<std::size_t>(size));
        // The digest lookup and the context are made once. Each iteration re-initialises the
        // context, so the timed work is init, update and final over the whole buffer.
        const EVP_MD* md = EVP_get_digestbyname(digestName);
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        unsigned char out[EVP_MAX_MD_SIZE];
        CoreHz();
        for (auto _ : state) {
            EVP_DigestInit_ex(context, md, nullptr);
            EVP_DigestUpdate(context, data.data(), data.size());
            EVP_DigestFinal_ex(context, out, nullptr);
            benchmark::DoNotOptimize(out);
        }
        EVP_MD_CTX_free(context);
        Count(state, size);
    });
}

void Libb2b(const std::string& data) {
    std::uint8_t out[64];
    // libb2's one-shot form: output, input, no key, a 64-byte output, the input length, and a key
    // length of 0.
    blake2b(out, data.data(), nullptr, 64, data.size(), 0);
    benchmark::DoNotOptimize(out);
}
void Libb2s(const std::string& data) {
    std::uint8_t out[32];
    blake2s(out, data.data(), nullptr, 32, data.size(), 0);
    benchmark::DoNotOptimize(out);
}

// Runs during static initialisation, before the benchmarks run; the bool exists only to trigger
// it. The clock is measured first and shown in the run's context header.
const bool kRegistered = [] {
    benchmark::AddCustomContext("core clock (vector addition chain, GHz)", std::to_string(CoreHz() / 1e9));
    RegisterEngines(engines::blake2b, Blake2b);
    RegisterEngines(engines::blake2s, Blake2s);
    RegisterEngines(engines::blake3Chunks, Blake3);
    for (std::int64_t size : kSizes) {
        // For example "/64KiB", which gives names such as "ours/BLAKE2b-512/64KiB".
        const std::string s = std::string("/").append(SizeName(size));
        RegisterMemory("ours/BLAKE2b-512" + s, size, Blake2b);
        RegisterOpenSsl("openssl/BLAKE2b-512" + s, size, "BLAKE2B512");
        RegisterMemory("libb2/BLAKE2b-512" + s, size, Libb2b);
        RegisterMemory("ours/BLAKE2s-256" + s, size, Blake2s);
        RegisterOpenSsl("openssl/BLAKE2s-256" + s, size, "BLAKE2S256");
        RegisterMemory("libb2/BLAKE2s-256" + s, size, Libb2s);
        RegisterMemory("ours/BLAKE3" + s, size, Blake3);
    }
    return true;
}();

// ---- Many small messages ----------------------------------------------------

constexpr std::size_t kMessages = 4000, kMessageSize = 4096, kData = 16u << 20;

const std::uint8_t* Message(std::size_t i) {
    static const auto* data = reinterpret_cast<const std::uint8_t*>(BenchData(kData).data());
    // Message i is the 4 KiB window at i × 4096 bytes. The 4000 messages span 16,384,000 bytes,
    // under 16,777,216, so the modulo never wraps one.
    return data + (i * kMessageSize) % kData;
}

// BLAKE2: `width` messages a call, every block through the lanes, the last
// one flagged.
template <class W>
void Blake2Lanes(engines::BLAKE2Lanes<W> engine) {
    // Sixteen words: 128 bytes for BLAKE2b's 64-bit words, 64 bytes for BLAKE2s.
    constexpr std::size_t kBlock = 16 * sizeof(W);
    // Ten words per lane; each lane gets a pointer to its first word and one to its ninth.
    std::vector<W> states(10 * engine.width);
    std::vector<engines::BLAKE2Lane<W>> lanes(engine.width);
    for (std::size_t first = 0; first < kMessages; first += engine.width) {
        // n falls below width only on a last partial group, when width does not divide 4000.
        const std::size_t n = std::min(engine.width, kMessages - first);
        for (std::size_t i = 0; i < n; ++i) {
            W* state = states.data() + 10 * i;
            lanes[i] = {state, state + 8, Message(first + i), kBlock, true};
        }
        // Each message is 4096 / kBlock blocks: 32 for BLAKE2b, 64 for BLAKE2s.
        engine.run(lanes.data(), n, kMessageSize / kBlock);
    }
    benchmark::DoNotOptimize(states.data());
}

// BLAKE3: a message of four chunks takes four lanes (its chunks' counters
// 0 to 3), its three parents the parents engine, the root one block.
void Blake3Lanes(engines::BLAKE3Lanes engine) {
    // Four lanes per message, so a width of 16 digests four messages a call, and 4000 messages
    // take 1000 calls.
    const std::size_t perCall = engine.width / 4;
    std::vector<std::uint32_t> cvs(8 * engine.width);
    std::vector<engines::BLAKE3Lane> lanes(engine.width);
    const engines::HashBLAKE3Parents parents = engines::blake3Parents.Run();
    const engines::CompressBLAKE3 compress = engines::blake3.Run();
    for (std::size_t first = 0; first < kMessages; first += perCall) {
        const std::size_t n = std::min(perCall, kMessages - first);
        for (std::size_t m = 0; m < n; ++m) {
            for (std::size_t c = 0; c < 4; ++c) {
                std::uint32_t* cv = cvs.data() + 8 * (4 * m + c);
                std::memcpy(cv, engines::kBLAKE3IV, 32);
                // Chunk c of message m starts at byte 1024c of the message, with the chunk counter
                // set to c.
                lanes[4 * m + c] = {cv, Message(first + m) + 1024 * c, c, 0, engines::kBLAKE3ChunkStart,
                                    engines::kBLAKE3ChunkEnd, 64};
            }
        }
        // Sixteen 64-byte blocks per lane, one 1024-byte chunk each.
        engine.run(lanes.data(), 4 * n, 16);
        // Reduces the 4n chunk values to 2n parents, written back from the start of cvs. Message
        // 1's chunk values sit at words 32 to 63; its two parents land at words 16 to 31.
        parents(cvs.data(), 2 * n, engines::kBLAKE3IV, 0, cvs.data());
        for (std::size_t m = 0; m < n; ++m) {
            std::uint32_t out[16];
            // The 16 words of message m's two parents form one 64-byte block, compressed from the
            // IV with counter 0 and the parent and root flags.
            compress(engines::kBLAKE3IV, reinterpret_cast<const std::uint8_t*>(cvs.data() + 16 * m), 0, 64,
                     engines::kBLAKE3Parent | engines::kBLAKE3Root, out);
            benchmark::DoNotOptimize(out);
        }
    }
}

template <class Lanes, class Run>
void RegisterLanes(engines::Family<Lanes>& family, Run run) {
    for (std::string_view engine : family.UsableEngines()) {
        const std::string name = "lanes/" + std::string(family.Name()) + "/" + std::string(engine) + "/4000x4KiB";
        benchmark::RegisterBenchmark(name.c_str(), [&family, engine, run](benchmark::State& state) {
            family.Force(engine);
            Message(0);
            CoreHz();
            // family.Run() is read on each iteration, after Force, so the forced engine is the one
            // timed.
            for (auto _ : state) run(family.Run());
            // 4000 × 4096 = 16,384,000 bytes per iteration.
            Count(state, kMessages * kMessageSize);
            family.Force("");
        });
    }
}

// one is a plain function pointer, so only capture-less lambdas can be passed to it.
void RegisterSingle(const std::string& name, void (*one)(const std::uint8_t*)) {
    benchmark::RegisterBenchmark(("single/" + name + "/4000x4KiB").c_str(), [one](benchmark::State& state) {
        Message(0);
        CoreHz();
        for (auto _ : state) {
            for (std::size_t i = 0; i < kMessages; ++i) one(Message(i));
        }
        Count(state, kMessages * kMessageSize);
    });
}

// Defined after kRegistered in the same file, so it runs after it, and the lanes and single
// benchmarks are registered after the engine and pair ones.
const bool kLanesRegistered = [] {
    RegisterLanes(engines::blake2bLanes, Blake2Lanes<std::uint64_t>);
    RegisterLanes(engines::blake2sLanes, Blake2Lanes<std::uint32_t>);
    RegisterLanes(engines::blake3Lanes, Blake3Lanes);
    RegisterSingle("ours-BLAKE2b-512", [](const std::uint8_t* m) {
        benchmark::DoNotOptimize(digest::MemoryBLAKE2(TBLAKE2HashSize::BLAKE2b, m, kMessageSize, 512));
    });
    RegisterSingle("libb2-BLAKE2b-512", [](const std::uint8_t* m) {
        std::uint8_t out[64];
        blake2b(out, m, nullptr, 64, kMessageSize, 0);
        benchmark::DoNotOptimize(out);
    });
    RegisterSingle("ours-BLAKE2s-256", [](const std::uint8_t* m) {
        benchmark::DoNotOptimize(digest::MemoryBLAKE2(TBLAKE2HashSize::BLAKE2s, m, kMessageSize, 256));
    });
    RegisterSingle("libb2-BLAKE2s-256", [](const std::uint8_t* m) {
        std::uint8_t out[32];
        blake2s(out, m, nullptr, 32, kMessageSize, 0);
        benchmark::DoNotOptimize(out);
    });
    RegisterSingle("ours-BLAKE3", [](const std::uint8_t* m) {
        benchmark::DoNotOptimize(digest::MemoryBLAKE3(TBLAKE3Mode::Hash, m, kMessageSize, 256));
    });
    return true;
}();

}  // namespace
