// The SHA-256 block compression (SHA-224's too) of up to 32 messages at once,
// one per 32-bit lane of two ZMM registers, for processors with AVX-512 F and
// VL (compiled with -mavx512f -mavx512vl): the rounds of lanes_sha2.h on the
// operations of lanes_avx512.h, in the loop of lanes_driver.h. A round is a
// chain of four dependent instructions from a to the next a; two registers
// overlap two chains, and the rotations then set the pace.
#include <cstddef>
#include <cstdint>

#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx512.h"
#include "digest/engines/lanes_driver.h"
#include "digest/engines/lanes_sha2.h"

namespace digest::engines {

void SHA256LanesAvx512(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                       std::size_t count) noexcept {
    lanes::Compress<lanes::SHA2<std::uint32_t>, lanes::Groups<lanes::Avx512x32, 2>>(states, messages, lanes, count);
}

}  // namespace digest::engines
