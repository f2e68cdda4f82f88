// The CRC-32s of the checksum unit as rows of one table (a generator
// polynomial and a bit order), and everything the engines derive from a row
// at compile time: the tables of the portable engine and the constants of
// the folding engines. Internal linkage, like everything the engine files
// share (see kernels.h).
//
// Polynomials are held with x^i in bit i and the x^32 term implied. An
// MSB-first CRC takes each byte's most significant bit first and keeps x^31
// of its register in bit 31; a reflected one takes the least significant bit
// first and keeps x^31 in bit 0. An engine updates the register only: no
// initial value, final exclusive or or length, which are the unit's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace digest::engines {

namespace {

namespace crcs {

struct Model {
    std::uint32_t polynomial;
    bool reflected;
};

// cksum's (POSIX), MSB-first.
inline constexpr Model kPosix{0x04C11DB7u, false};
// zlib's, gzip's and PNG's: the same polynomial reflected (0xEDB88320).
inline constexpr Model kZlib{0x04C11DB7u, true};
// Castagnoli's (iSCSI, ext4, Btrfs), reflected (0x82F63B78).
inline constexpr Model kCastagnoli{0x1EDC6F41u, true};

// The low `bits` bits of v in reverse order.
constexpr std::uint64_t Reflect(std::uint64_t v, unsigned bits) {
    std::uint64_t r = 0;
    for (unsigned i = 0; i < bits; ++i) r |= ((v >> i) & 1) << (bits - 1 - i);
    return r;
}

// x^n mod P, x^i in bit i.
constexpr std::uint32_t XPowMod(const Model& m, unsigned n) {
    std::uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r >> 32) r ^= (std::uint64_t{1} << 32) | m.polynomial;
    }
    return static_cast<std::uint32_t>(r);
}

// Slicing tables: t[k][b] is the register that byte b followed by k zero
// bytes leaves in a register that starts at zero, so that sixteen bytes
// take sixteen look-ups, one per byte, each independent of the others.
using Tables = std::array<std::array<std::uint32_t, 256>, 16>;

constexpr Tables MakeTables(const Model& m) {
    Tables t{};
    const std::uint32_t reflectedPolynomial = static_cast<std::uint32_t>(Reflect(m.polynomial, 32));
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t r = m.reflected ? b : b << 24;
        for (int bit = 0; bit < 8; ++bit) {
            if (m.reflected) {
                r = (r >> 1) ^ ((r & 1) ? reflectedPolynomial : 0);
            } else {
                r = (r << 1) ^ ((r >> 31) ? m.polynomial : 0);
            }
        }
        t[0][b] = r;
    }
    for (std::size_t k = 1; k < 16; ++k) {
        for (std::size_t b = 0; b < 256; ++b) {
            const std::uint32_t r = t[k - 1][b];
            t[k][b] = m.reflected ? (r >> 8) ^ t[0][r & 0xFF] : (r << 8) ^ t[0][r >> 24];
        }
    }
    return t;
}

// The multipliers that fold 128 bits of message, held in a 128-bit register
// as A = Ahi x^64 + Alo, over `distance` bits onto what follows them:
// A x^distance = Ahi x^(distance + 64) + Alo x^distance, and each product
// with the remainder of that power is congruent modulo P and fits in 96 bits.
// `lo` multiplies the low 64 bits of the register and `hi` the high ones.
//   MSB-first: the register holds A as is (x^i in bit i, the sixteen bytes
//   reversed on loading), so lo = x^distance mod P and hi = x^(distance +
//   64) mod P.
//   Reflected: the register holds A reflected (x^(127 - i) in bit i), so its
//   low half is Ahi reflected. A product of two reflected operands comes out
//   reflected in one bit fewer than their widths add to; a multiplier of
//   x^(n - 32) mod P reflected in 33 bits makes up for that and leaves Ahi
//   x^n mod P reflected in the 128 bits.
struct Pair {
    std::uint64_t lo, hi;
};

constexpr std::uint64_t Multiplier(const Model& m, unsigned power) {
    return m.reflected ? Reflect(XPowMod(m, power - 32), 33) : XPowMod(m, power);
}

constexpr Pair FoldConstants(const Model& m, unsigned distance) {
    return m.reflected ? Pair{Multiplier(m, distance + 64), Multiplier(m, distance)}
                       : Pair{Multiplier(m, distance), Multiplier(m, distance + 64)};
}

// For a reflected register c, c x^(8 * bytes) mod P is the CRC of the 64-bit
// carry-less product of c and this multiplier, computed from a zero
// register: how the crc32 instruction's separate streams are joined.
constexpr std::uint64_t ShiftMultiplier(const Model& m, std::size_t bytes) {
    return Reflect(XPowMod(m, static_cast<unsigned>(8 * bytes - 32)), 33);
}

}  // namespace crcs

}  // namespace

}  // namespace digest::engines
