// How a family whose best engine depends on the processor picks it: by
// timing each usable engine on a small fixed workload at the family's first
// use in the process, the way an operating system kernel times its RAID and
// XOR routines at boot. An instruction set being present says that an
// engine can run, not that it wins: the same code can be much faster on one
// core and many times slower on another.
//
// The measurement departs from the table's order only on a large gap
// (kLargeGap), confirmed by a second measurement, so that noise on a busy
// machine never flips a close choice. The environment variable
// DIGEST_ENGINES, a list of words separated by commas, pins every family to
// its table's order ("fixed") or writes each measured choice to standard
// error ("report", for bug reports).
//
// Two rules (registry.cpp gives each family its own):
//   Fastest<Fn, Workload, Bytes>: the fastest usable engine on the family's
//     workload (workloads.h), one run of which feeds `Bytes` bytes;
//   BreakEven<Lanes>: a lanes family (of any lanes shape: Lanes32, Lanes64,
//     BLAKE2Lanes, BLAKE3Lanes) keeps its table's engine, and the fewest
//     messages at which that vector engine beats feeding them one after
//     another (its `fewest`) is measured.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "digest/engines/blake3_constants.h"
#include "digest/engines/registry.h"

namespace digest::engines::choice {

// What DIGEST_ENGINES asks.
struct Mode {
    bool fixed = false;
    bool report = false;
};
// The words of DIGEST_ENGINES; unknown words are passed over.
Mode ParseMode(std::string_view words) noexcept;
// The mode in force: read from the environment on the first call, unless
// SetMode came first.
Mode CurrentMode() noexcept;
// For tests and benchmarks: the mode from now on.
void SetMode(Mode mode) noexcept;

// How far apart two measurements must be to depart from the table's order.
inline constexpr double kLargeGap = 1.3;
// Timed runs of the table's engine, after one untimed run that warms the
// caches; the other engines run once, timed, and only one that takes less
// time than the table's is measured as that was.
inline constexpr int kRounds = 3;
// A departure is measured again, the table's engine and the candidate in
// turn, afresh: at least kConfirmRounds runs of each and for at least
// kConfirmSeconds (some processors run their widest vector instructions
// slowly for some microseconds after they first meet them), at most
// kMostConfirmRounds.
inline constexpr int kConfirmRounds = 3;
inline constexpr int kMostConfirmRounds = 32;
inline constexpr double kConfirmSeconds = 50e-6;

// The engine to keep, from the seconds measured for each usable engine in
// the table's order (the first is the table's choice): the fastest, if the
// table's choice takes at least kLargeGap times as long; the table's
// otherwise.
std::size_t PickFastest(std::span<const double> seconds) noexcept;

// The fewest messages at which a vector engine that costs `vectorSeconds` a
// call (any number of live lanes up to `width`) beats feeding them one after
// another at `separateSeconds` each: the table's `tableFewest`, unless with
// it some number of messages would take kLargeGap times as long as the
// other way; then the measured count, more than `width` (never) when even a
// full call does not pay.
std::size_t PickFewest(double vectorSeconds, double separateSeconds, std::size_t width,
                       std::size_t tableFewest) noexcept;

// Writes "digest engines: <family>: <text>" and a line end to standard
// error.
void Report(std::string_view family, const std::string& text) noexcept;
// "1.25 us"
std::string Microseconds(double seconds);

template <class Work>
double Seconds(Work&& work) noexcept {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- The rules -----------------------------------------------------------

inline constexpr std::size_t kMostEngines = 8;

template <class Fn>
std::size_t UsableOf(std::span<const Engine<Fn>> engines, std::array<const Engine<Fn>*, kMostEngines>& usable) {
    std::size_t n = 0;
    for (const Engine<Fn>& engine : engines) {
        if (n < usable.size() && engine.usable(cpu::Detected())) usable[n++] = &engine;
    }
    return n;
}

template <class Fn, void (*Workload)(Fn), std::size_t Bytes>
const Engine<Fn>* Fastest(std::string_view family, std::span<const Engine<Fn>> engines, Engine<Fn>&,
                          std::size_t& bytes) noexcept {
    std::array<const Engine<Fn>*, kMostEngines> usable{};
    const std::size_t n = UsableOf(engines, usable);
    std::array<double, kMostEngines> best;
    best.fill(std::numeric_limits<double>::infinity());
    const auto measure = [&](std::size_t i, bool timed) {
        const double seconds = Seconds([&] { Workload(usable[i]->run); });
        if (timed) best[i] = std::min(best[i], seconds);
        bytes += Bytes;
    };
    const auto measureWell = [&](std::size_t i) {
        measure(i, false);
        for (int round = 0; round < kRounds; ++round) measure(i, true);
    };
    // The table's engine, then the others: most of them are much slower, and
    // one run says so.
    measureWell(0);
    for (std::size_t i = 1; i < n; ++i) {
        measure(i, true);
        if (best[i] < best[0]) measureWell(i);
    }
    std::size_t pick = PickFastest(std::span(best).first(n));
    if (pick != 0) {
        best[0] = best[pick] = std::numeric_limits<double>::infinity();
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < kMostConfirmRounds; ++round) {
            measure(0, true);
            measure(pick, true);
            if (round + 1 >= kConfirmRounds &&
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= kConfirmSeconds) {
                break;
            }
        }
        const double pair[] = {best[0], best[pick]};
        if (PickFastest(pair) == 0) pick = 0;
    }
    if (CurrentMode().report) {
        try {
            std::string text;
            for (std::size_t i = 0; i < n; ++i) {
                text += std::string(usable[i]->name) + " " + Microseconds(best[i]) + (i + 1 < n ? ", " : "");
            }
            Report(family, text + ": " + std::string(usable[pick]->name) + (pick != 0 ? " (measured)" : ""));
        } catch (...) {
            // A report that cannot be made changes nothing.
        }
    }
    return usable[pick];
}

// Blocks per lane of a break-even measurement, and the most lanes measured.
inline constexpr std::size_t kLanesBlocks = 4;
inline constexpr std::size_t kMostLanes = 32;

// Bytes of the workloads, the same for every run: a fixed pattern.
std::span<const std::uint8_t> WorkloadBytes() noexcept;

// Lane i's kLanesBlocks blocks of `block` bytes in the workload's bytes.
inline const std::uint8_t* LaneBlocks(std::size_t i, std::size_t block) noexcept {
    const std::span<const std::uint8_t> input = WorkloadBytes();
    return input.data() + (i * kLanesBlocks * block) % (input.size() - kLanesBlocks * block + 1);
}

// The word of a Merkle-Damgard lanes shape.
template <class Lanes>
struct LanesWord;
template <>
struct LanesWord<Lanes32> {
    using Type = std::uint32_t;
};
template <>
struct LanesWord<Lanes64> {
    using Type = std::uint64_t;
};

// One call of a lanes engine feeding kLanesBlocks blocks to each of `lanes`
// lanes (at most kMostLanes), timed, for each shape: the Merkle-Damgard
// lanes (64 bytes of 32-bit words, 128 of 64-bit), BLAKE2's (the last block
// its message's) and BLAKE3's (the blocks of a chunk).
template <class Lanes>
double TimeLanes(const Lanes& engine, std::size_t lanes, std::size_t& bytes) noexcept {
    using Word = typename LanesWord<Lanes>::Type;
    constexpr std::size_t kBlock = 16 * sizeof(Word);
    std::array<std::array<Word, 8>, kMostLanes> states{};
    std::array<Word*, kMostLanes> statePointers{};
    std::array<const std::uint8_t*, kMostLanes> messages{};
    for (std::size_t i = 0; i < lanes; ++i) {
        statePointers[i] = states[i].data();
        messages[i] = LaneBlocks(i, kBlock);
    }
    bytes += lanes * kLanesBlocks * kBlock;
    return Seconds([&] { engine.run(statePointers.data(), messages.data(), lanes, kLanesBlocks); });
}

template <class W>
double TimeLanes(const BLAKE2Lanes<W>& engine, std::size_t lanes, std::size_t& bytes) noexcept {
    constexpr std::size_t kBlock = 16 * sizeof(W);
    std::array<std::array<W, 10>, kMostLanes> states{};
    std::array<BLAKE2Lane<W>, kMostLanes> table{};
    for (std::size_t i = 0; i < lanes; ++i) {
        table[i] = {states[i].data(), states[i].data() + 8, LaneBlocks(i, kBlock), static_cast<std::uint32_t>(kBlock),
                    true};
    }
    bytes += lanes * kLanesBlocks * kBlock;
    return Seconds([&] { engine.run(table.data(), lanes, kLanesBlocks); });
}

inline double TimeLanes(const BLAKE3Lanes& engine, std::size_t lanes, std::size_t& bytes) noexcept {
    constexpr std::size_t kBlock = kBLAKE3Block;
    std::array<std::array<std::uint32_t, 8>, kMostLanes> states{};
    std::array<BLAKE3Lane, kMostLanes> table{};
    for (std::size_t i = 0; i < lanes; ++i) {
        table[i] = {states[i].data(), LaneBlocks(i, kBlock), i, 0, kBLAKE3ChunkStart, 0, static_cast<std::uint32_t>(kBlock)};
    }
    bytes += lanes * kLanesBlocks * kBlock;
    return Seconds([&] { engine.run(table.data(), lanes, kLanesBlocks); });
}

// A measured break-even count into a lanes engine's row.
template <class Lanes>
void SetFewest(Lanes& engine, std::size_t fewest) noexcept {
    engine.fewest = fewest;
    if constexpr (requires { engine.fewestBesideShaNi; }) engine.fewestBesideShaNi = fewest;
}

template <class Lanes>
const Engine<Lanes>* BreakEven(std::string_view family, std::span<const Engine<Lanes>> engines,
                               Engine<Lanes>& tuned, std::size_t& bytes) noexcept {
    std::array<const Engine<Lanes>*, kMostEngines> usable{};
    const std::size_t n = UsableOf(engines, usable);
    const Engine<Lanes>* vector = usable[0];
    const Engine<Lanes>* separate = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        if (usable[i]->kind == EngineKind::Separate) separate = usable[i];
    }
    if (vector->kind != EngineKind::Own || separate == nullptr) return vector;
    const std::size_t width = std::min(vector->run.width, kMostLanes);
    const std::size_t separateLanes = std::min(separate->run.width, width);
    double vectorSeconds = std::numeric_limits<double>::infinity();
    double separateSeconds = std::numeric_limits<double>::infinity();
    const auto measure = [&] {
        vectorSeconds = std::min(vectorSeconds, TimeLanes(vector->run, width, bytes));
        separateSeconds = std::min(separateSeconds, TimeLanes(separate->run, separateLanes, bytes) /
                                                        static_cast<double>(separateLanes));
    };
    measure();  // untimed
    vectorSeconds = separateSeconds = std::numeric_limits<double>::infinity();
    for (int round = 0; round < kRounds; ++round) measure();
    const std::size_t table = Fewest(vector->run);
    std::size_t fewest = PickFewest(vectorSeconds, separateSeconds, vector->run.width, table);
    if (fewest != table) {
        // A departure, measured again afresh (see kConfirmSeconds).
        vectorSeconds = separateSeconds = std::numeric_limits<double>::infinity();
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < kMostConfirmRounds; ++round) {
            measure();
            if (round + 1 >= kConfirmRounds &&
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= kConfirmSeconds) {
                break;
            }
        }
        fewest = PickFewest(vectorSeconds, separateSeconds, vector->run.width, table);
    }
    if (CurrentMode().report) {
        try {
            Report(family, std::string(vector->name) + " " + std::to_string(width) + " lanes " +
                               Microseconds(vectorSeconds) + ", " + std::string(separate->name) + " " +
                               Microseconds(separateSeconds) + " a message: fewest " + std::to_string(fewest) +
                               (fewest != table ? " (measured; table " + std::to_string(table) + ")" : ""));
        } catch (...) {
            // A report that cannot be made changes nothing.
        }
    }
    if (fewest == table) return vector;
    tuned = *vector;
    SetFewest(tuned.run, fewest);
    return &tuned;
}

}  // namespace digest::engines::choice
