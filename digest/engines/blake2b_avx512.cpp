// BLAKE2b block compression for processors with AVX-512 F and VL (compiled
// with -mavx512f -mavx512vl): the rows of blake_rows.h in YMM registers, four
// 64-bit words each, every rotation one vprorq, and each round's message
// words broadcast from memory and blended (loads and blends, none of them on
// the one port that shuffles, which the diagonal steps keep busy).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "digest/engines/blake2_rows.h"
#include "digest/engines/kernels.h"

namespace digest::engines {

namespace {

struct Rotations {
    template <unsigned N>
    [[gnu::always_inline]] static __m256i Ror(__m256i x) {
        return _mm256_maskz_ror_epi64(0xF, x, N);
    }
};

}  // namespace

void BLAKE2bAvx512(std::uint64_t* h, std::uint64_t* t, const std::uint8_t* blocks, std::size_t count,
                   std::size_t increment, bool last) noexcept {
    blake_rows::CompressBLAKE2b<Rotations>(h, t, blocks, count, increment, last, [](const std::uint8_t* block) {
        return blake_rows::Broadcasted<blake_rows::Rows64<Rotations>, std::uint64_t, BLAKE2Schedule>(block);
    });
}

}  // namespace digest::engines
