// BLAKE2b block compression for processors with AVX2 (compiled with
// -mavx2): the rows of blake_rows.h in YMM registers, four 64-bit words
// each; the rotations by 32, 24 and 16 are one byte shuffle, by 63 a shift,
// an addition and an or. Each round's message words are broadcast from
// memory and blended.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "digest/engines/blake2_rows.h"
#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx2.h"

namespace digest::engines {

namespace {

// The left shift by one of the rotation by 63 as an addition, which more
// ports run.
struct Rotations : lanes::Avx2x64 {
    template <unsigned N>
    [[gnu::always_inline]] static V Ror(V x) {
        if constexpr (N == 63) return _mm256_or_si256(_mm256_srli_epi64(x, 63), _mm256_add_epi64(x, x));
        return lanes::Avx2x64::Ror<N>(x);
    }
};

}  // namespace

void BLAKE2bAvx2(std::uint64_t* h, std::uint64_t* t, const std::uint8_t* blocks, std::size_t count,
                 std::size_t increment, bool last) noexcept {
    blake_rows::CompressBLAKE2<Rotations>(h, t, blocks, count, increment, last, [](const std::uint8_t* block) {
        return blake_rows::Broadcasted<std::uint64_t, BLAKE2Schedule>(block);
    });
}

}  // namespace digest::engines
