// The SHA-512 block compression (every SHA-512 size's) of up to eight
// messages at once, one per 64-bit lane of a ZMM register, for processors
// with AVX-512 F and VL (compiled with -mavx512f -mavx512vl): the rounds of
// lanes_sha2.h on the operations of lanes_avx512.h, in the loop of
// lanes_driver.h.
#include <cstddef>
#include <cstdint>

#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx512.h"
#include "digest/engines/lanes_driver.h"
#include "digest/engines/lanes_sha2.h"

namespace digest::engines {

void SHA512LanesAvx512(std::uint64_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                       std::size_t count) noexcept {
    lanes::Compress<lanes::SHA2<std::uint64_t>, lanes::Avx512x64>(states, messages, lanes, count);
}

}  // namespace digest::engines
