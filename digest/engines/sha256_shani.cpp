// SHA-256 block compression with the x86 SHA extensions (compiled with
// -msha -msse4.1). sha256rnds2 performs two rounds on the state held as
// {A, B, E, F} and {C, D, G, H}; four rounds take two of them, the second fed
// the upper half of the message-plus-constant vector. The schedule runs four
// words at a time: sha256msg1 adds sigma0, palignr supplies W[t-7], and
// sha256msg2 adds sigma1.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/kernels.h"
#include "digest/engines/sha2_constants.h"

namespace digest::engines {

namespace {

// Puts the big-endian bytes of each 32-bit word in machine order.
inline __m128i ByteSwapWords(__m128i x) {
    return _mm_shuffle_epi8(x, _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL));
}

// Rounds 4g to 4g + 3, with the schedule words W[4g .. 4g + 3] in m[g % 4].
// On the way it finishes W[4g + 4 ..] (from g = 3) and starts the word group
// that is due three groups later with sha256msg1 (up to g = 12).
template <int G>
inline void FourRounds(__m128i& abef, __m128i& cdgh, __m128i (&m)[4]) {
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants32 + 4 * G));
    __m128i wk = _mm_add_epi32(m[G % 4], k);
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
    if constexpr (G >= 3 && G < 15) {
        __m128i& next = m[(G + 1) % 4];
        next = _mm_add_epi32(next, _mm_alignr_epi8(m[G % 4], m[(G + 3) % 4], 4));
        next = _mm_sha256msg2_epu32(next, m[G % 4]);
    }
    wk = _mm_shuffle_epi32(wk, 0x0E);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, wk);
    if constexpr (G >= 1 && G < 13) {
        m[(G + 3) % 4] = _mm_sha256msg1_epu32(m[(G + 3) % 4], m[G % 4]);
    }
}

template <int... G>
inline void AllRounds(__m128i& abef, __m128i& cdgh, __m128i (&m)[4],
                      std::integer_sequence<int, G...>) {
    (FourRounds<G>(abef, cdgh, m), ...);
}

}  // namespace

void SHA256ShaNi(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    // From {A, B, C, D} and {E, F, G, H} (A in the lowest lane) to the
    // instruction's {A, B, E, F} and {C, D, G, H} (A in the highest lane).
    const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; count > 0; --count, blocks += 64) {
        const __m128i abefSaved = abef, cdghSaved = cdgh;
        __m128i m[4];
        for (int i = 0; i < 4; ++i) {
            m[i] = ByteSwapWords(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)));
        }
        AllRounds(abef, cdgh, m, std::make_integer_sequence<int, 16>{});
        abef = _mm_add_epi32(abef, abefSaved);
        cdgh = _mm_add_epi32(cdgh, cdghSaved);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

}  // namespace digest::engines
