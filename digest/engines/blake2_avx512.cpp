// BLAKE2b and BLAKE2s block compression for processors with AVX-512 F and
// VL (compiled with -mavx512f -mavx512vl): the rows of blake_rows.h, four
// words each, in YMM registers (BLAKE2b) or XMM registers (BLAKE2s), every
// rotation one vprorq or vprord, each round's message words broadcast from
// memory and blended.
#include <cstddef>
#include <cstdint>

#include "digest/engines/blake2_rows.h"
#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx512vl.h"

namespace digest::engines {

void BLAKE2bAvx512(std::uint64_t* h, std::uint64_t* t, const std::uint8_t* blocks, std::size_t count,
                   std::size_t increment, bool last) noexcept {
    blake_rows::CompressBLAKE2<lanes::Avx512VLx64x4>(h, t, blocks, count, increment, last, [](const std::uint8_t* block) {
        return blake_rows::Broadcasted<std::uint64_t, BLAKE2Schedule>(block);
    });
}

void BLAKE2sAvx512(std::uint32_t* h, std::uint32_t* t, const std::uint8_t* blocks, std::size_t count,
                   std::size_t increment, bool last) noexcept {
    blake_rows::CompressBLAKE2<lanes::Avx512VLx32x4>(h, t, blocks, count, increment, last, [](const std::uint8_t* block) {
        return blake_rows::Broadcasted<std::uint32_t, BLAKE2Schedule>(block);
    });
}

}  // namespace digest::engines
