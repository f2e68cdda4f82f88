// SHA-256 block compression with the x86 SHA extensions (compiled with -msha
// -msse4.1): the rounds of shani_rounds.h on one state, one block after the
// other.
#include <cstddef>
#include <cstdint>

#include "digest/engines/interleave.h"
#include "digest/engines/kernels.h"
#include "digest/engines/shani_rounds.h"

namespace digest::engines {

void SHA256ShaNi(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    std::uint32_t* const states[1] = {state};
    interleave::Run(blocks, count, shani::SHA256<1>(states));
}

}  // namespace digest::engines
