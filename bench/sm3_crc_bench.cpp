// SM3 and the checksums, until they join the suite's descriptors:
//   engine/<family>/<engine>/<size>   every usable engine of SM3 and of each
//                                     checksum forced in turn, on 64 KiB and
//                                     16 MiB, with bytes per cycle beside the
//                                     throughput
//   ours/SM3/memory, openssl/SM3/memory
//                                     the pair, 64 KiB and 16 MiB
//   sm3-many/<way>/1000x64KiB         1,000 messages of 64 KiB: each usable
//                                     engine of the SM3 lanes family in full
//                                     batches of its width (padding included,
//                                     through MemoryLanes-like batches of
//                                     whole blocks and then each message's
//                                     last block), and OpenSSL's SM3 one
//                                     message after another
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_data.h"
#include "digest/engines/registry.h"
#include "support/sm3_crc_units.h"

namespace {

namespace engines = digest::engines;
namespace units = testing_support::units;

constexpr std::int64_t kSizes[] = {std::int64_t{64} << 10, std::int64_t{16} << 20};

void CountBytes(benchmark::State& state, std::int64_t bytes) {
    state.SetBytesProcessed(bytes);
    const double hertz = benchmark::CPUInfo::Get().cycles_per_second;
    state.counters["bytes/cycle"] =
        benchmark::Counter(static_cast<double>(bytes) / hertz, benchmark::Counter::kIsRate);
}

template <class U>
void RegisterEngines() {
    digest::engines::FamilyControl& family = U::Family();
    for (std::string_view engine : family.UsableEngines()) {
        const std::string name = "engine/" + std::string(family.Name()) + "/" + std::string(engine) + "/memory";
        benchmark::RegisterBenchmark(name.c_str(), [&family, engine](benchmark::State& state) {
            family.Force(engine);
            const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
            for (auto _ : state) benchmark::DoNotOptimize(U::Memory(data.data(), data.size()));
            CountBytes(state, state.iterations() * state.range(0));
            family.Force("");
        })->Arg(kSizes[0])->Arg(kSizes[1]);
    }
}

void OpenSslSM3(benchmark::State& state) {
    const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
    const EVP_MD* md = EVP_get_digestbyname("SM3");
    unsigned char out[EVP_MAX_MD_SIZE];
    for (auto _ : state) {
        EVP_Digest(data.data(), data.size(), out, nullptr, md, nullptr);
        benchmark::DoNotOptimize(out);
    }
    CountBytes(state, state.iterations() * state.range(0));
}

// 1,000 messages of 64 KiB, slices of the 16 MiB of data.
constexpr std::size_t kMessages = 1000, kMessageSize = 64u << 10;

const std::uint8_t* Message(std::size_t i) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(BenchData(16u << 20).data());
    return data + (i * kMessageSize) % (16u << 20);
}

// Whole blocks of `width` messages at a time through the lanes engine, then
// each message's padded last block (a 64 KiB message is whole blocks, so its
// padding is one block of its own), as MemoryLanes feeds a batch.
void ManyThroughLanes(benchmark::State& state, std::string_view engine) {
    engines::sm3Lanes.Force(engine);
    const engines::Lanes32 lanes = engines::sm3Lanes.Run();
    std::uint8_t padding[64] = {0x80};
    const std::uint64_t bits = std::uint64_t{kMessageSize} * 8;
    for (int i = 0; i < 8; ++i) padding[56 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    std::vector<digest::TSM3Hash> hashes(lanes.width);
    std::vector<std::uint32_t*> states(lanes.width);
    std::vector<const std::uint8_t*> messages(lanes.width), paddings(lanes.width, padding);
    Message(0);
    for (auto _ : state) {
        for (std::size_t first = 0; first < kMessages; first += lanes.width) {
            const std::size_t live = std::min(lanes.width, kMessages - first);
            for (std::size_t i = 0; i < live; ++i) {
                hashes[i] = digest::InitialSM3State;
                states[i] = hashes[i].Words.data();
                messages[i] = Message(first + i);
            }
            lanes.run(states.data(), messages.data(), live, kMessageSize / 64);
            lanes.run(states.data(), paddings.data(), live, 1);
            benchmark::DoNotOptimize(hashes.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kMessages * kMessageSize));
    engines::sm3Lanes.Force("");
}

void ManyThroughOpenSsl(benchmark::State& state) {
    const EVP_MD* md = EVP_get_digestbyname("SM3");
    unsigned char out[EVP_MAX_MD_SIZE];
    Message(0);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kMessages; ++i) {
            EVP_Digest(Message(i), kMessageSize, out, nullptr, md, nullptr);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kMessages * kMessageSize));
}

const bool kRegistered = [] {
    RegisterEngines<units::SM3>();
    units::Checksums::ForEach([]<class U>() { RegisterEngines<U>(); });
    for (std::int64_t size : kSizes) {
        benchmark::RegisterBenchmark("ours/SM3/memory", [](benchmark::State& state) {
            const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
            for (auto _ : state) benchmark::DoNotOptimize(units::SM3::Memory(data.data(), data.size()));
            CountBytes(state, state.iterations() * state.range(0));
        })->Arg(size);
        benchmark::RegisterBenchmark("openssl/SM3/memory", OpenSslSM3)->Arg(size);
    }
    for (std::string_view engine : engines::sm3Lanes.UsableEngines()) {
        const std::string name = "sm3-many/lanes:" + std::string(engine) + "/1000x64KiB";
        benchmark::RegisterBenchmark(name.c_str(), [engine](benchmark::State& state) { ManyThroughLanes(state, engine); });
    }
    benchmark::RegisterBenchmark("sm3-many/openssl/1000x64KiB", ManyThroughOpenSsl);
    return true;
}();

}  // namespace
