// The SHA-1 block compression of up to 32 messages at once, one per 32-bit
// lane of two ZMM registers, for processors with AVX-512 F and VL (compiled
// with -mavx512f -mavx512vl): the steps of lanes_sha1.h on the operations of
// lanes_avx512.h, in the loop of lanes_driver.h. Two registers overlap two
// chains of dependent steps.
#include <cstddef>
#include <cstdint>

#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx512.h"
#include "digest/engines/lanes_driver.h"
#include "digest/engines/lanes_sha1.h"

namespace digest::engines {

void SHA1LanesAvx512(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                     std::size_t count) noexcept {
    lanes::Compress<lanes::SHA1, lanes::Groups<lanes::Avx512x32, 2>>(states, messages, lanes, count);
}

}  // namespace digest::engines
