// Every engine of every family that this processor runs, forced in turn, on
// a 64 KiB buffer: for a single family the digest that stands for it, for a
// fused one its engine function on the set of states it is made for. Not
// paired with OpenSSL; the pairs elsewhere use the engine chosen
// automatically.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <string>

#include "bench_data.h"
#include "digest/engines/registry.h"
#include "support/units.h"

namespace {

namespace units = testing_support::units;

// One digest per engine family, a row each.
using Representatives = units::List<units::MD5, units::SHA1, units::SHA2<units::S2::sha256>,
                                    units::SHA2<units::S2::sha512>, units::SHA3<units::S3::SHA3_256>>;

const bool kRegistered = [] {
    Representatives::ForEach([]<class U>() {
        digest::engines::FamilyControl& family = U::Family();
        for (std::string_view engine : family.UsableEngines()) {
            const std::string name =
                "engine/" + std::string(family.Name()) + "/" + std::string(engine) + "/memory";
            benchmark::RegisterBenchmark(name.c_str(), [&family, engine](benchmark::State& state) {
                family.Force(engine);
                const std::string& data = BenchData(static_cast<std::size_t>(state.range(0)));
                for (auto _ : state) benchmark::DoNotOptimize(U::Memory(data.data(), data.size()));
                state.SetBytesProcessed(state.iterations() * state.range(0));
                family.Force("");
            })->Arg(64 << 10);
        }
    });
    return true;
}();

namespace engines = digest::engines;

constexpr std::size_t kBuffer = 64 << 10;

const std::uint8_t* Buffer() { return reinterpret_cast<const std::uint8_t*>(BenchData(kBuffer).data()); }

// engine/<family>/<engine>/<workload> for every usable engine of a fused
// family: each iteration calls `work` with the engine's function, and `work`
// returns the bytes to count: the message's, once whatever the number of
// states, so that a figure is the rate at which one message gets all the
// digests of the workload.
template <class Fn, class Work>
void RegisterFused(engines::Family<Fn>& family, const char* workload, Work work) {
    for (std::string_view engine : family.UsableEngines()) {
        const std::string name =
            "engine/" + std::string(family.Name()) + "/" + std::string(engine) + "/" + workload;
        benchmark::RegisterBenchmark(name.c_str(), [&family, engine, work](benchmark::State& state) {
            family.Force(engine);
            Buffer();  // made on first use, which is not to be timed
            std::int64_t bytes = 0;
            for (auto _ : state) {
                bytes += static_cast<std::int64_t>(work(family.Run()));
                benchmark::ClobberMemory();
            }
            state.SetBytesProcessed(bytes);
            family.Force("");
        });
    }
}

// Sponges of the given rates, each absorbing the whole buffer, with lanes of
// their own: each call takes every sponge that has blocks left, for as many
// steps as all of them have (as the one-pass digests feed them).
template <std::size_t N, class Absorb>
void AbsorbWholeBuffer(const std::array<std::size_t, N>& rates, std::array<std::array<std::uint64_t, 25>, N>& lanes,
                       Absorb absorb) {
    std::size_t left[N];
    const std::uint8_t* next[N];
    for (std::size_t i = 0; i < N; ++i) {
        left[i] = kBuffer / rates[i];
        next[i] = Buffer();
    }
    for (;;) {
        std::uint64_t* pointers[N];
        const std::uint8_t* blocks[N];
        std::size_t active = 0, steps = 0;
        std::size_t activeRates[N];
        for (std::size_t i = 0; i < N; ++i) {
            if (left[i] == 0) continue;
            pointers[active] = lanes[i].data();
            blocks[active] = next[i];
            activeRates[active] = rates[i];
            steps = active++ == 0 ? left[i] : std::min(steps, left[i]);
        }
        if (active == 0) break;
        absorb(pointers, blocks, activeRates, active, steps);
        for (std::size_t i = 0; i < N; ++i) {
            if (left[i] == 0) continue;
            next[i] += steps * rates[i];
            left[i] -= steps;
        }
    }
}

const bool kFusedRegistered = [] {
    // The six sponges of the SHA-3, SHAKE and Keccak variants, one per rate.
    RegisterFused(engines::keccakSponges, "six-rates", [](engines::Sponges engine) {
        static std::array<std::array<std::uint64_t, 25>, 6> lanes{};
        AbsorbWholeBuffer(std::array<std::size_t, 6>{144, 136, 104, 72, 128, 168}, lanes,
                          [engine](auto... arguments) { engine.run(arguments...); });
        return kBuffer;
    });
    // MD5 with SHA-384 and SHA-512.
    RegisterFused(engines::md5WithSHA512, "md5+two-states", [](engines::CompressMD5WithSHA512 compress) {
        static std::array<std::uint32_t, 4> md5{};
        static std::array<std::array<std::uint64_t, 8>, 2> states{};
        std::uint64_t* pointers[] = {states[0].data(), states[1].data()};
        compress(md5.data(), pointers, 2, Buffer(), kBuffer / 128);
        return kBuffer;
    });
    // The SHA-512 sizes, one to four of them.
    static constexpr const char* kStateCounts[] = {"one-state", "two-states", "three-states", "four-states"};
    for (std::size_t count = 1; count <= 4; ++count) {
        RegisterFused(engines::sha512Shared, kStateCounts[count - 1], [count](engines::CompressShared64 compress) {
            static std::array<std::array<std::uint64_t, 8>, 4> states{};
            std::uint64_t* pointers[] = {states[0].data(), states[1].data(), states[2].data(), states[3].data()};
            compress(pointers, count, Buffer(), kBuffer / 128);
            return kBuffer;
        });
    }
    return true;
}();

const bool kMessageRegistered = [] {
    // SHA-224 and SHA-256.
    RegisterFused(engines::sha256Shared, "two-states", [](engines::CompressShared32 compress) {
        static std::array<std::array<std::uint32_t, 8>, 2> states{};
        std::uint32_t* pointers[] = {states[0].data(), states[1].data()};
        compress(pointers, 2, Buffer(), kBuffer / 64);
        return kBuffer;
    });
    // MD5 and SHA-1 with both, none or only SHA-224 and SHA-256.
    struct Mixed {
        const char* workload;
        bool md5, sha1;
        std::size_t sha256Count;
    };
    static constexpr Mixed kWorkloads[] = {
        {"md5+sha1+sha256x2", true, true, 2}, {"md5+sha1", true, true, 0}, {"sha256x2", false, false, 2}};
    for (const Mixed& mixed : kWorkloads) {
        RegisterFused(engines::mixed, mixed.workload, [mixed](engines::CompressMixed32 compress) {
            static std::array<std::uint32_t, 4> md5{};
            static std::array<std::uint32_t, 5> sha1{};
            static std::array<std::array<std::uint32_t, 8>, 2> sha256{};
            std::uint32_t* pointers[] = {sha256[0].data(), sha256[1].data()};
            compress(mixed.md5 ? md5.data() : nullptr, mixed.sha1 ? sha1.data() : nullptr, pointers,
                     mixed.sha256Count, Buffer(), kBuffer / 64);
            return kBuffer;
        });
    }
    return true;
}();

}  // namespace
