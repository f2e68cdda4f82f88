// The constants of BLAKE2b and BLAKE2s (RFC 7693): the initial values, the
// message schedule of each round and the rotation counts of G, shared by the
// units and every compression engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace digest::engines {

// The initial values: those of SHA-512 and SHA-256 (RFC 7693, section 2.6).
inline constexpr std::uint64_t kBLAKE2bIV[8] = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179,
};
inline constexpr std::uint32_t kBLAKE2sIV[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// The message word that each of the sixteen inputs of a round's eight G
// steps takes, by round (RFC 7693, section 2.7); round r uses row r % 10:
// BLAKE2b's twelve rounds take rows 0 and 1 again.
inline constexpr std::uint8_t kBLAKE2Sigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

// The schedule as one type, for code that takes a schedule as a parameter.
struct BLAKE2Schedule {
    static constexpr std::size_t kCount = 10;
    static constexpr const std::uint8_t (&kRows)[10][16] = kBLAKE2Sigma;
};

// Rounds and the right-rotation counts R1 to R4 of G.
inline constexpr std::size_t kBLAKE2bRounds = 12;
inline constexpr std::size_t kBLAKE2sRounds = 10;
inline constexpr unsigned kBLAKE2bRotations[4] = {32, 24, 16, 63};
inline constexpr unsigned kBLAKE2sRotations[4] = {16, 12, 8, 7};

// Bytes per block.
inline constexpr std::size_t kBLAKE2bBlock = 128;
inline constexpr std::size_t kBLAKE2sBlock = 64;

// The constants of the function of a word width, for code written once over
// it: rounds, rotations and initial value.
template <class W>
struct BLAKE2Function;
template <>
struct BLAKE2Function<std::uint64_t> {
    static constexpr std::size_t kRounds = kBLAKE2bRounds;
    static constexpr const unsigned (&kRotations)[4] = kBLAKE2bRotations;
    static constexpr const std::uint64_t (&kIV)[8] = kBLAKE2bIV;
};
template <>
struct BLAKE2Function<std::uint32_t> {
    static constexpr std::size_t kRounds = kBLAKE2sRounds;
    static constexpr const unsigned (&kRotations)[4] = kBLAKE2sRotations;
    static constexpr const std::uint32_t (&kIV)[8] = kBLAKE2sIV;
};

}  // namespace digest::engines
