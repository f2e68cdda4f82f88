// The SM3 block compression of GB/T 32905 (section 5.3), fully unrolled
// (sm3_scalar.h).
#include <cstddef>
#include <cstdint>

#include "digest/engines/kernels.h"
#include "digest/engines/sm3_scalar.h"

namespace digest::engines {

void SM3Portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    sm3_scalar::Compress(state, blocks, count);
}

}  // namespace digest::engines
