// The portable Keccak engine: the permutation and absorbing of
// keccak_rounds.h compiled for any processor.
#include "digest/engines/kernels.h"
#include "digest/engines/keccak_rounds.h"

namespace digest::engines {

void KeccakPortable(std::uint64_t* lanes, const std::uint8_t* blocks, std::size_t count,
                    std::size_t rate) noexcept {
    AbsorbBlocks(lanes, blocks, count, rate);
}

}  // namespace digest::engines
