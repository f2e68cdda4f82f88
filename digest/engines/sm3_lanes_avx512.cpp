// The SM3 block compression of up to sixteen messages at once, one per
// 32-bit lane of a ZMM register, for processors with AVX-512 F and VL
// (compiled with -mavx512f -mavx512vl): the rounds of lanes_sm3.h on the
// operations of lanes_avx512.h, in the loop of lanes_driver.h. Every
// rotation is one vprold and every three-input function one vpternlog.
#include <cstddef>
#include <cstdint>

#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx512.h"
#include "digest/engines/lanes_driver.h"
#include "digest/engines/lanes_sm3.h"

namespace digest::engines {

void SM3LanesAvx512(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                    std::size_t count) noexcept {
    lanes::Compress<lanes::SM3, lanes::Avx512x32>(states, messages, lanes, count);
}

}  // namespace digest::engines
