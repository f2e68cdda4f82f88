// BLAKE2s block compression for processors with AVX-512 F and VL (compiled
// with -mavx512f -mavx512vl): the rows of blake_rows.h in XMM registers, four
// 32-bit words each, every rotation one vprord, and each round's message
// words broadcast from memory and blended (loads and blends, none of them on
// the one port that shuffles).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "digest/engines/blake2_rows.h"
#include "digest/engines/kernels.h"

namespace digest::engines {

namespace {

struct Rotations {
    template <unsigned N>
    [[gnu::always_inline]] static __m128i Ror(__m128i x) {
        return _mm_maskz_ror_epi32(0xF, x, N);
    }
};

}  // namespace

void BLAKE2sAvx512(std::uint32_t* h, std::uint32_t* t, const std::uint8_t* blocks, std::size_t count,
                   std::size_t increment, bool last) noexcept {
    blake_rows::CompressBLAKE2s<Rotations>(h, t, blocks, count, increment, last, [](const std::uint8_t* block) {
        return blake_rows::Broadcasted<blake_rows::Rows32<Rotations>, std::uint32_t, BLAKE2Schedule>(block);
    });
}

}  // namespace digest::engines
