// SHA-1 block compression with the x86 SHA extensions (compiled with -msha
// -msse4.1). sha1rnds4 performs four rounds on {A, B, C, D} (A in the highest
// lane) given E + W for the first of them; sha1nexte derives the next E from
// the A of four rounds before (rotated by 30) and adds it to the next four
// schedule words. The schedule runs four words at a time: sha1msg1 and an
// exclusive-or gather W[t-16] ^ W[t-14] ^ W[t-8], sha1msg2 adds W[t-3] and
// rotates.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/kernels.h"

namespace digest::engines {

namespace {

// Reverses the 16 bytes: big-endian words, first word in the highest lane.
inline __m128i LoadWords(const std::uint8_t* p) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                            _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL));
}

struct Registers {
    __m128i abcd;
    __m128i e;         // E in the highest lane, before round 0 of the block
    __m128i previous;  // {A, B, C, D} before the last four rounds
    __m128i m[4];      // schedule words of groups g .. g + 3, by g % 4
};

// Rounds 4g to 4g + 3. On the way it finishes the schedule group g + 1
// (sha1msg2, from g = 3) and advances groups g - 1 (sha1msg1) and g - 2
// (exclusive-or with group g) towards groups g + 3 and g + 2.
template <int G>
inline void FourRounds(Registers& r) {
    __m128i ew;
    if constexpr (G == 0) {
        ew = _mm_add_epi32(r.e, r.m[0]);
    } else {
        ew = _mm_sha1nexte_epu32(r.previous, r.m[G % 4]);
    }
    r.previous = r.abcd;
    if constexpr (G >= 3 && G <= 18) r.m[(G + 1) % 4] = _mm_sha1msg2_epu32(r.m[(G + 1) % 4], r.m[G % 4]);
    r.abcd = _mm_sha1rnds4_epu32(r.abcd, ew, G / 5);
    if constexpr (G >= 1 && G <= 16) r.m[(G + 3) % 4] = _mm_sha1msg1_epu32(r.m[(G + 3) % 4], r.m[G % 4]);
    if constexpr (G >= 2 && G <= 17) r.m[(G + 2) % 4] = _mm_xor_si128(r.m[(G + 2) % 4], r.m[G % 4]);
}

template <int... G>
inline void AllRounds(Registers& r, std::integer_sequence<int, G...>) {
    (FourRounds<G>(r), ...);
}

}  // namespace

void SHA1ShaNi(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    Registers r;
    r.abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    r.e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abcdSaved = r.abcd, eSaved = r.e;
        for (int i = 0; i < 4; ++i) r.m[i] = LoadWords(blocks + 16 * i);
        AllRounds(r, std::make_integer_sequence<int, 20>{});
        // E after the block: A of four rounds before the end, rotated, plus
        // the E the block started with.
        r.e = _mm_sha1nexte_epu32(r.previous, eSaved);
        r.abcd = _mm_add_epi32(r.abcd, abcdSaved);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(r.abcd, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(r.e, 3));
}

}  // namespace digest::engines
