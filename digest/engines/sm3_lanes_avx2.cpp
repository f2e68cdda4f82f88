// The SM3 block compression of up to eight messages at once, one per 32-bit
// lane of a YMM register, for processors with AVX2 (compiled with -mavx2):
// the rounds of lanes_sm3.h on the operations of lanes_avx2.h, in the loop
// of lanes_driver.h.
#include <cstddef>
#include <cstdint>

#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx2.h"
#include "digest/engines/lanes_driver.h"
#include "digest/engines/lanes_sm3.h"

namespace digest::engines {

void SM3LanesAvx2(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                  std::size_t count) noexcept {
    lanes::Compress<lanes::SM3, lanes::Avx2x32>(states, messages, lanes, count);
}

}  // namespace digest::engines
