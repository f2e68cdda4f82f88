// The Keccak-f[1600] permutation and the absorbing of whole blocks: the seam
// behind which a CPU-specific engine can replace the portable one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "digest/sha3.h"

namespace digest::keccak {

// Applies the 24 rounds of Keccak-f[1600] to the sponge in place.
void Permute(TKeccakSponge& sponge) noexcept;

// For each of `count` blocks of `rate` bytes (a whole number of lanes, at
// most 200): exclusive-ors its little-endian lanes into lanes 0, 1, 2, ... in
// the order x + 5y, then permutes.
void Absorb(TKeccakSponge& sponge, const std::uint8_t* blocks, std::size_t count,
            std::size_t rate) noexcept;

}  // namespace digest::keccak
