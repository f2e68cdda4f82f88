// The constants of Keccak-f[1600] (FIPS 202 section 3.2) and the layout of
// its lanes in memory, defined once for every Keccak engine: the rotation
// offsets of rho, the permutation pi, the round constants of iota, and the
// little-endian lanes of a block. Every engine file includes it and is
// compiled with the flags of its own extension, so everything here has
// internal linkage and is constexpr or inline (see kernels.h).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace digest::engines {

namespace {

constexpr std::size_t kLanes = 25;
constexpr std::size_t kRounds = 24;

// A little-endian lane from unaligned memory.
inline std::uint64_t LoadLane(const std::uint8_t* p) {
    std::uint64_t lane;
    __builtin_memcpy(&lane, p, sizeof lane);
    if constexpr (std::endian::native == std::endian::big) lane = __builtin_bswap64(lane);
    return lane;
}

// Rotation offsets of rho (FIPS 202 Algorithm 2): starting from (x, y) =
// (1, 0), step t gives (t + 1)(t + 2) / 2 mod 64 and moves to
// (y, (2x + 3y) mod 5). Lane (0, 0) is not rotated. Indexed x + 5y.
struct RhoTable {
    unsigned v[kLanes];
};

constexpr RhoTable MakeRhoOffsets() {
    RhoTable offsets{};
    unsigned x = 1, y = 0;
    for (unsigned t = 0; t < 24; ++t) {
        offsets.v[x + 5 * y] = ((t + 1) * (t + 2) / 2) % 64;
        const unsigned next = (2 * x + 3 * y) % 5;
        x = y;
        y = next;
    }
    return offsets;
}

// One output bit of the degree-8 LFSR of FIPS 202 Algorithm 5.
constexpr bool RoundConstantBit(unsigned t) {
    unsigned r = 1;
    for (unsigned i = 0; i < t % 255; ++i) {
        r <<= 1;
        if (r & 0x100) r ^= 0x171;  // feeds R[8] back into R[0], R[4], R[5], R[6]
    }
    return (r & 1) != 0;
}

// Round constants of iota (FIPS 202 Algorithm 6): bit 2^j - 1 of round i is
// rc(j + 7i).
struct ConstantTable {
    std::uint64_t v[kRounds];
};

constexpr ConstantTable MakeRoundConstants() {
    ConstantTable constants{};
    for (unsigned round = 0; round < kRounds; ++round) {
        for (unsigned j = 0; j <= 6; ++j) {
            if (RoundConstantBit(j + 7 * round)) constants.v[round] |= std::uint64_t{1} << ((1u << j) - 1);
        }
    }
    return constants;
}

constexpr RhoTable kRho = MakeRhoOffsets();
constexpr ConstantTable kRoundConstants = MakeRoundConstants();

static_assert(kRho.v[1] == 1 && kRho.v[2] == 62 && kRho.v[24] == 14);
static_assert(kRoundConstants.v[0] == 0x0000000000000001ull);
static_assert(kRoundConstants.v[1] == 0x0000000000008082ull);
static_assert(kRoundConstants.v[23] == 0x8000000080008008ull);

// pi moves lane (x, y) to (y, (2x + 3y) mod 5).
constexpr std::size_t PiTarget(std::size_t i) {
    const std::size_t x = i % 5, y = i / 5;
    return y + 5 * ((2 * x + 3 * y) % 5);
}

// The lane of the input of pi that it moves to `target`.
constexpr std::size_t PiSource(std::size_t target) {
    for (std::size_t i = 0; i < kLanes; ++i) {
        if (PiTarget(i) == target) return i;
    }
    return 0;
}

}  // namespace

}  // namespace digest::engines
