// The vector operations of lanes_driver.h that BLAKE3's kernels use, on SSE
// registers (files compiled with -msse4.1): four 32-bit lanes in an XMM
// register. A rotation by whole bytes is one pshufb, any other two shifts
// and an or.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace digest::engines {

namespace {

namespace lanes {

struct Sse41x32 {
    using V = __m128i;
    using Word = std::uint32_t;
    static constexpr std::size_t kWidth = 4;

    [[gnu::always_inline]] static V Set(Word w) { return _mm_set1_epi32(static_cast<int>(w)); }
    [[gnu::always_inline]] static V Add(V x, V y) { return _mm_add_epi32(x, y); }
    [[gnu::always_inline]] static V Xor(V x, V y) { return _mm_xor_si128(x, y); }
    [[gnu::always_inline]] static V LoadU(const void* p) { return _mm_loadu_si128(static_cast<const V*>(p)); }
    [[gnu::always_inline]] static void StoreU(void* p, V x) { _mm_storeu_si128(static_cast<V*>(p), x); }
    template <unsigned N>
    [[gnu::always_inline]] static V Ror(V x) {
        if constexpr (N == 16) {
            return _mm_shuffle_epi8(x, _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
        } else if constexpr (N == 8) {
            return _mm_shuffle_epi8(x, _mm_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12));
        } else {
            return _mm_or_si128(_mm_srli_epi32(x, N), _mm_slli_epi32(x, 32 - N));
        }
    }

    // Four 4 x 4 transpositions of 32-bit words, one per quarter of the
    // block: pairs of rows interleaved by words, then by pairs of words.
    [[gnu::always_inline]] static void LoadBlock(const std::uint8_t* const* rows, V (&w)[16]) {
        for (std::size_t quarter = 0; quarter < 4; ++quarter) {
            const V r0 = LoadU(rows[0] + 16 * quarter), r1 = LoadU(rows[1] + 16 * quarter);
            const V r2 = LoadU(rows[2] + 16 * quarter), r3 = LoadU(rows[3] + 16 * quarter);
            const V t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpackhi_epi32(r0, r1);
            const V t2 = _mm_unpacklo_epi32(r2, r3), t3 = _mm_unpackhi_epi32(r2, r3);
            w[4 * quarter] = _mm_unpacklo_epi64(t0, t2);
            w[4 * quarter + 1] = _mm_unpackhi_epi64(t0, t2);
            w[4 * quarter + 2] = _mm_unpacklo_epi64(t1, t3);
            w[4 * quarter + 3] = _mm_unpackhi_epi64(t1, t3);
        }
    }
};

}  // namespace lanes

}  // namespace

}  // namespace digest::engines
