// The MD5 block compression of up to sixteen messages at once, one per
// 32-bit lane of two YMM registers, for processors with AVX2 (compiled with
// -mavx2): the steps of lanes_md5.h on the operations of lanes_avx2.h, in the
// loop of lanes_driver.h. Two registers overlap two chains of dependent
// steps.
#include <cstddef>
#include <cstdint>

#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx2.h"
#include "digest/engines/lanes_driver.h"
#include "digest/engines/lanes_md5.h"

namespace digest::engines {

void MD5LanesAvx2(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                  std::size_t count) noexcept {
    lanes::Compress<lanes::MD5, lanes::Groups<lanes::Avx2x32, 2>>(states, messages, lanes, count);
}

}  // namespace digest::engines
