// Keccak-f[1600] as FIPS 202 sections 3.2 and 3.3 define it (its constants in
// keccak_constants.h), and the absorbing of whole blocks, shared by the
// single-state Keccak engines: each engine file includes it and is compiled
// with the flags of its own extension (see kernels.h for why everything here
// has internal linkage).
//
// The 25 lanes live in memory, in two arrays that the rounds alternate
// between: a round reads its lanes from one and writes the next round's to
// the other, so that pi is only a choice of addresses and no lane is ever
// copied. Working a row of the output at a time, a round needs only the
// five column parities of theta and five lanes in registers; the lanes are
// read as memory operands. Twenty-five lanes kept in registers instead would
// not fit, and the compiler's spilling costs more than these loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/keccak_constants.h"

namespace digest::engines {

namespace {

// Rotation by 0 to 63 places.
constexpr std::uint64_t Rotl(std::uint64_t x, unsigned n) { return n == 0 ? x : (x << n) | (x >> (64 - n)); }

// Row Y of the round's output: rho and pi bring in the five lanes that
// theta's parities `d` have been added to, and chi combines them.
template <std::size_t Y, std::size_t... X>
[[gnu::always_inline]] inline void RoundRow(const std::uint64_t* a, std::uint64_t* e, const std::uint64_t (&d)[5],
                                            std::index_sequence<X...>) {
    std::uint64_t b[5];
    ((b[X] = Rotl(a[PiSource(X + 5 * Y)] ^ d[PiSource(X + 5 * Y) % 5], kRho.v[PiSource(X + 5 * Y)])), ...);
    ((e[X + 5 * Y] = b[X] ^ (~b[(X + 1) % 5] & b[(X + 2) % 5])), ...);
}

// One round from lanes `a` into lanes `e`, iota included.
template <std::size_t... Y>
[[gnu::always_inline]] inline void RoundInto(const std::uint64_t* a, std::uint64_t* e, std::uint64_t constant,
                                             std::index_sequence<Y...>) {
    // theta: each lane takes the parities of the two neighbouring columns.
    std::uint64_t c[5], d[5];
    for (std::size_t x = 0; x < 5; ++x) c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
    for (std::size_t x = 0; x < 5; ++x) d[x] = c[(x + 4) % 5] ^ Rotl(c[(x + 1) % 5], 1);
    // Lanes are read again below rather than kept from the parities: the
    // compiler would otherwise hold all 25 and spill them.
    asm volatile("" ::: "memory");
    (RoundRow<Y>(a, e, d, std::make_index_sequence<5>{}), ...);
    e[0] ^= constant;
}

// The permutation of the lanes at `a`, two rounds per turn of the loop so
// that the lanes end where they started. Not inlined: kept apart from the
// absorbing loop, the compiler lays the rounds out as above.
[[gnu::noinline]] void PermuteLanes(std::uint64_t* __restrict a) noexcept {
    std::uint64_t e[kLanes];
    constexpr auto kRows = std::make_index_sequence<5>{};
    for (std::size_t round = 0; round < kRounds; round += 2) {
        RoundInto(a, e, kRoundConstants.v[round], kRows);
        asm volatile("" ::: "memory");
        RoundInto(e, a, kRoundConstants.v[round + 1], kRows);
        asm volatile("" ::: "memory");
    }
}

// Absorbing with the lane count known at compile time, for the rates of the
// variants (and 0, the bare permutation).
template <std::size_t RateLanes>
void AbsorbLanes(std::uint64_t* lanes, const std::uint8_t* blocks, std::size_t count) noexcept {
    for (; count > 0; --count, blocks += RateLanes * 8) {
        for (std::size_t i = 0; i < RateLanes; ++i) lanes[i] ^= LoadLane(blocks + 8 * i);
        PermuteLanes(lanes);
    }
}

// Any other whole number of lanes.
void AbsorbAnyRate(std::uint64_t* lanes, const std::uint8_t* blocks, std::size_t count,
                   std::size_t rate) noexcept {
    for (; count > 0; --count, blocks += rate) {
        for (std::size_t i = 0; i < rate / 8; ++i) {
            lanes[i] ^= LoadLane(blocks + 8 * i);
        }
        PermuteLanes(lanes);
    }
}

// Absorbs `count` blocks of `rate` bytes into the 25 lanes (rate 0: permutes
// `count` times).
[[gnu::always_inline]] inline void AbsorbBlocks(std::uint64_t* lanes, const std::uint8_t* blocks,
                                                std::size_t count, std::size_t rate) noexcept {
    switch (rate) {
        case 0: return AbsorbLanes<0>(lanes, blocks, count);
        case 72: return AbsorbLanes<9>(lanes, blocks, count);
        case 104: return AbsorbLanes<13>(lanes, blocks, count);
        case 128: return AbsorbLanes<16>(lanes, blocks, count);
        case 136: return AbsorbLanes<17>(lanes, blocks, count);
        case 144: return AbsorbLanes<18>(lanes, blocks, count);
        case 168: return AbsorbLanes<21>(lanes, blocks, count);
        default: return AbsorbAnyRate(lanes, blocks, count, rate);
    }
}

}  // namespace

}  // namespace digest::engines
