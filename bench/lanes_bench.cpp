// The lanes families (several messages at once, one per vector lane): every
// usable engine forced in turn on 1,000 messages of 64 KiB and 4,000 of
// 4 KiB, whole blocks only (the engines' own speed, without padding or a
// scheduler), with 1 to the engine's width live lanes; beside them every
// usable engine of the single family on the same messages one after
// another. Every figure counts the bytes of every message, so that figures
// of one workload compare directly.
//
//   lanes/<family>/<engine>/<workload>/lanes:<n>   n messages per call
//   lanes/<family>/single:<engine>/<workload>      one message per call
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_data.h"
#include "digest/engines/registry.h"

namespace {

namespace engines = digest::engines;

// The messages are slices of 16 MiB of data, one after the other and
// wrapping around.
constexpr std::size_t kData = 16u << 20;

const std::uint8_t* Message(std::size_t i, std::size_t size) {
    static const auto* data = reinterpret_cast<const std::uint8_t*>(BenchData(kData).data());
    return data + (i * size) % kData;
}

struct Workload {
    const char* name;
    std::size_t messages, size;
};
constexpr Workload kWorkloads[] = {{"1000x64KiB", 1000, 64u << 10}, {"4000x4KiB", 4000, 4u << 10}};

// The lane counts measured for an engine of `width` lanes: one, a quarter,
// a half and all of them.
std::vector<std::size_t> LaneCounts(std::size_t width) {
    std::vector<std::size_t> counts = {1, width / 4, width / 2, width};
    counts.erase(std::remove(counts.begin(), counts.end(), std::size_t{0}), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

template <class Lanes, class Single, class W>
void Register(engines::Family<Lanes>& family, engines::Family<Single>& single, std::size_t block) {
    const std::string prefix = "lanes/" + std::string(family.Name()) + "/";
    for (std::string_view engine : family.UsableEngines()) {
        family.Force(engine);
        const std::size_t width = family.Run().width;
        family.Force("");
        for (const Workload& work : kWorkloads) {
            for (std::size_t lanes : LaneCounts(width)) {
                // The lane counts below the width on the first workload only.
                if (lanes != width && &work != &kWorkloads[0]) continue;
                const std::string name = prefix + std::string(engine) + "/" + work.name +
                                         "/lanes:" + std::to_string(lanes);
                benchmark::RegisterBenchmark(name.c_str(), [&family, engine, work, lanes,
                                                            block](benchmark::State& state) {
                    family.Force(engine);
                    const Lanes run = family.Run();
                    std::vector<std::array<W, 8>> states(lanes);
                    std::vector<W*> pointers;
                    for (auto& s : states) pointers.push_back(s.data());
                    std::vector<const std::uint8_t*> messages(lanes);
                    Message(0, work.size);  // the data is made on first use, which is not to be timed
                    for (auto _ : state) {
                        for (std::size_t first = 0; first < work.messages; first += lanes) {
                            const std::size_t live = std::min(lanes, work.messages - first);
                            for (std::size_t i = 0; i < live; ++i) messages[i] = Message(first + i, work.size);
                            run.run(pointers.data(), messages.data(), live, work.size / block);
                        }
                        benchmark::ClobberMemory();
                    }
                    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(work.messages * work.size));
                    family.Force("");
                });
            }
        }
    }
    for (std::string_view engine : single.UsableEngines()) {
        for (const Workload& work : kWorkloads) {
            const std::string name = prefix + "single:" + std::string(engine) + "/" + work.name;
            benchmark::RegisterBenchmark(name.c_str(), [&single, engine, work, block](benchmark::State& state) {
                single.Force(engine);
                const Single run = single.Run();
                std::array<W, 8> chaining{};
                Message(0, work.size);
                for (auto _ : state) {
                    for (std::size_t i = 0; i < work.messages; ++i) {
                        run(chaining.data(), Message(i, work.size), work.size / block);
                    }
                    benchmark::ClobberMemory();
                }
                state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(work.messages * work.size));
                single.Force("");
            });
        }
    }
}

const bool kRegistered = [] {
    Register<engines::Lanes32, engines::Compress32, std::uint32_t>(engines::md5Lanes, engines::md5, 64);
    Register<engines::Lanes32, engines::Compress32, std::uint32_t>(engines::sha1Lanes, engines::sha1, 64);
    Register<engines::Lanes32, engines::Compress32, std::uint32_t>(engines::sha256Lanes, engines::sha256, 64);
    Register<engines::Lanes64, engines::Compress64, std::uint64_t>(engines::sha512Lanes, engines::sha512, 128);
    Register<engines::Lanes32, engines::Compress32, std::uint32_t>(engines::sm3Lanes, engines::sm3, 64);
    return true;
}();

}  // namespace
