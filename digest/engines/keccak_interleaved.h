// What the engines that permute several Keccak-f[1600] states at once share:
// the states and blocks lane-interleaved in memory, and the loop that takes
// the sponges of a KeccakAbsorbSponges call through their steps a group at a
// time. Each engine file includes it and is compiled with the flags of its
// own extension (see kernels.h for why everything here has internal
// linkage).
//
// Interleaved, lane k of the states of a group is one row of `Width` words,
// lane k of state i its word i: one vector register of the engine. The
// blocks come from a pointer and a rate per sponge and are interleaved the
// same way ("staged") by scalar loads and stores, which run beside the
// vector rounds of the step before: the loop stages step s + 1 between
// absorbing step s and permuting it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "digest/engines/keccak_constants.h"

namespace digest::engines {

namespace {

template <std::size_t Width>
struct Interleaved {
    alignas(64) std::uint64_t rows[kLanes][Width];
};

// The blocks of step `step` of the `count` sponges: word i of row k is lane
// k of sponge i's block. Rows beyond a sponge's rate keep what they hold
// (0, as the loop below starts them).
template <std::size_t Width>
void Stage(Interleaved<Width>& staged, const std::uint8_t* const* blocks, const std::size_t* rates,
           std::size_t count, std::size_t step) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* block = blocks[i] + step * rates[i];
        for (std::size_t k = 0; k < rates[i] / 8; ++k) staged.rows[k][i] = LoadLane(block + 8 * k);
    }
}

// The KeccakAbsorbSponges shape, `Width` sponges at a time. `Group` is the
// engine's: constructed from the interleaved states of a group, it offers
// Absorb(staged, rateLanes), exclusive-oring the first `rateLanes` rows of
// the staged blocks into the states, Permute(), and Store(interleaved).
// Words of the states beyond `count` sponges are 0 and idle along.
template <std::size_t Width, class Group>
[[gnu::always_inline]] inline void AbsorbSpongesInGroups(std::uint64_t* const* lanes, const std::uint8_t* const* blocks,
                                                         const std::size_t* rates, std::size_t sponges,
                                                         std::size_t steps) noexcept {
    if (steps == 0) return;
    for (std::size_t first = 0; first < sponges; first += Width) {
        // No std::min or std::max: their copies compiled here could be the
        // ones the linker keeps for the portable code.
        const std::size_t count = sponges - first < Width ? sponges - first : Width;
        std::size_t rateLanes = 0;
        Interleaved<Width> states{}, staged{};
        for (std::size_t i = 0; i < count; ++i) {
            if (rates[first + i] / 8 > rateLanes) rateLanes = rates[first + i] / 8;
            for (std::size_t k = 0; k < kLanes; ++k) states.rows[k][i] = lanes[first + i][k];
        }
        Stage(staged, blocks + first, rates + first, count, 0);
        Group group(states);
        for (std::size_t step = 0; step < steps; ++step) {
            group.Absorb(staged, rateLanes);
            if (step + 1 < steps) Stage(staged, blocks + first, rates + first, count, step + 1);
            group.Permute();
        }
        group.Store(states);
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t k = 0; k < kLanes; ++k) lanes[first + i][k] = states.rows[k][i];
        }
    }
}

}  // namespace

}  // namespace digest::engines
