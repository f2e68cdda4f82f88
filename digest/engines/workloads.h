// The small fixed workloads on which the families that measure their
// engines time them at first use (choice.h): one run each, the shape the
// one-pass digests feed most, on the same bytes every time. Each feeds the
// bytes its constant says.
#pragma once

#include <cstddef>

#include "digest/engines/registry.h"

namespace digest::engines::workloads {

// Long enough that an engine's set-up weighs little, as in the pieces of a
// real pass, short enough that all the families measure in well under a
// millisecond.
inline constexpr std::size_t kBlocks64 = 8, kBlocks128 = 4, kSpongeSteps = 3;

// SHA-224 and SHA-256.
inline constexpr std::size_t kSHA256SharedBytes = 2 * kBlocks64 * 64;
void SHA256Shared(CompressShared32 run) noexcept;
// Two SHA-512 sizes.
inline constexpr std::size_t kSHA512SharedBytes = 2 * kBlocks128 * 128;
void SHA512Shared(CompressShared64 run) noexcept;
// The six rates of the SHA-3, SHAKE and Keccak variants, then the four of
// SHA-3 alone.
inline constexpr std::size_t kKeccakSpongesBytes =
    kSpongeSteps * ((144 + 136 + 104 + 72 + 128 + 168) + (144 + 136 + 104 + 72));
void KeccakSponges(Sponges engine) noexcept;
// MD5, SHA-1 and two SHA-256 states.
inline constexpr std::size_t kMixedBytes = 4 * kBlocks64 * 64;
void Mixed(CompressMixed32 run) noexcept;
// MD5 and two SHA-512 sizes.
inline constexpr std::size_t kMD5WithSHA512Bytes = 3 * kBlocks128 * 128;
void MD5WithSHA512(CompressMD5WithSHA512 run) noexcept;

}  // namespace digest::engines::workloads
