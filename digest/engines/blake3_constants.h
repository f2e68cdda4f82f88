// The constants of BLAKE3: its initial value (BLAKE2s's), the order in
// which each round takes the message words, the domain flags and the sizes of
// blocks and chunks, shared by the unit and every engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace digest::engines {

inline constexpr std::uint32_t kBLAKE3IV[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

inline constexpr std::size_t kBLAKE3Rounds = 7;
// The right-rotation counts of G, BLAKE2s's.
inline constexpr unsigned kBLAKE3Rotations[4] = {16, 12, 8, 7};
inline constexpr std::size_t kBLAKE3Block = 64;
inline constexpr std::size_t kBLAKE3Chunk = 1024;
inline constexpr std::size_t kBLAKE3BlocksPerChunk = kBLAKE3Chunk / kBLAKE3Block;

// Between rounds the sixteen message words are permuted: word i of the next
// round is word kBLAKE3Permutation[i] of this one.
inline constexpr std::uint8_t kBLAKE3Permutation[16] = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};

// The message word that each of the sixteen inputs of a round's eight G
// steps takes, in every round: the permutation applied round after round.
inline constexpr auto kBLAKE3Schedule = [] {
    struct Table {
        std::uint8_t rows[kBLAKE3Rounds][16];
    } table{};
    for (std::size_t i = 0; i < 16; ++i) table.rows[0][i] = static_cast<std::uint8_t>(i);
    for (std::size_t r = 1; r < kBLAKE3Rounds; ++r) {
        for (std::size_t i = 0; i < 16; ++i) table.rows[r][i] = table.rows[r - 1][kBLAKE3Permutation[i]];
    }
    return table;
}();

// The schedule as one type, for code that takes a schedule as a parameter.
struct BLAKE3Schedule {
    static constexpr std::size_t kCount = kBLAKE3Rounds;
    static constexpr const std::uint8_t (&kRows)[kBLAKE3Rounds][16] = kBLAKE3Schedule.rows;
};

// The domain flags of a compression.
inline constexpr std::uint32_t kBLAKE3ChunkStart = 1;
inline constexpr std::uint32_t kBLAKE3ChunkEnd = 2;
inline constexpr std::uint32_t kBLAKE3Parent = 4;
inline constexpr std::uint32_t kBLAKE3Root = 8;
inline constexpr std::uint32_t kBLAKE3KeyedHash = 16;
inline constexpr std::uint32_t kBLAKE3DeriveKeyContext = 32;
inline constexpr std::uint32_t kBLAKE3DeriveKeyMaterial = 64;

}  // namespace digest::engines
