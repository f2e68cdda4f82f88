// The SM3 block compression for processors with BMI2 (compiled with -mbmi
// -mbmi2): the rounds of sm3_scalar.h, every rotation one rorx, which
// writes a register of its own and leaves the flags alone, and every ~e & g
// one andn.
#include <cstddef>
#include <cstdint>

#include "digest/engines/kernels.h"
#include "digest/engines/sm3_scalar.h"

namespace digest::engines {

void SM3Bmi2(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    sm3_scalar::Compress(state, blocks, count);
}

}  // namespace digest::engines
