// SHA-512 block compression of several states fed the same blocks, for
// processors with AVX-512 F and VL and BMI1/BMI2 (compiled with -mavx2
// -mavx512f -mavx512vl -mbmi -mbmi2): the engine of sha512_shared.h with the
// round functions of sha512_avx512_ops.h. A state left alone goes to the
// one-state engine of the same extensions.
#include "digest/engines/kernels.h"
#include "digest/engines/sha512_avx512_ops.h"
#include "digest/engines/sha512_shared.h"

namespace digest::engines {

void SHA512SharedAvx512(std::uint64_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                        std::size_t count) noexcept {
    sha512_shared::CompressShared<Avx512Ops>(states, stateCount, blocks, count, SHA512Avx512);
}

}  // namespace digest::engines
