// SHA-1 block compression with the x86 SHA extensions (compiled with -msha
// -msse4.1): the rounds of shani_rounds.h, one block after the other.
#include <cstddef>
#include <cstdint>

#include "digest/engines/interleave.h"
#include "digest/engines/kernels.h"
#include "digest/engines/shani_rounds.h"

namespace digest::engines {

void SHA1ShaNi(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    interleave::Run(blocks, count, shani::SHA1(state));
}

}  // namespace digest::engines
