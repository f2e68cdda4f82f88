// The Keccak engine for processors with BMI1 and BMI2 (compiled with -mbmi
// -mbmi2): the rounds of keccak_rounds.h, where chi's ~b & c becomes one andn
// and the rotations of rho and theta become rorx, which writes a register
// other than its source and so saves the copies that rol needs.
#include "digest/engines/kernels.h"
#include "digest/engines/keccak_rounds.h"

namespace digest::engines {

void KeccakBmi(std::uint64_t* lanes, const std::uint8_t* blocks, std::size_t count,
               std::size_t rate) noexcept {
    AbsorbBlocks(lanes, blocks, count, rate);
}

}  // namespace digest::engines
