// The SHA-512 block compression (every SHA-512 size's) of up to four
// messages at once, one per 64-bit lane of a YMM register, for processors
// with AVX2 (compiled with -mavx2): the rounds of lanes_sha2.h on the
// operations of lanes_avx2.h, in the loop of lanes_driver.h.
#include <cstddef>
#include <cstdint>

#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx2.h"
#include "digest/engines/lanes_driver.h"
#include "digest/engines/lanes_sha2.h"

namespace digest::engines {

void SHA512LanesAvx2(std::uint64_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                     std::size_t count) noexcept {
    lanes::Compress<lanes::SHA2<std::uint64_t>, lanes::Avx2x64>(states, messages, lanes, count);
}

}  // namespace digest::engines
