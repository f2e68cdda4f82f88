// SHA-1 block compression for processors with AVX2 and BMI1/BMI2 but without
// the SHA extensions (compiled with -mavx2 -mbmi -mbmi2). The message
// schedules of two blocks are computed together in AVX2 registers, one block
// in each 128-bit half, four words per step, and stored with the round
// constant added, so that each round reads W[t] + K as one memory operand.
// The rounds run in general-purpose registers, where BMI2's rorx rotates into
// a new register without touching the flags and BMI1's andn computes the
// ~b & d of Ch in one instruction.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/avx2_schedule.h"
#include "digest/engines/kernels.h"
#include "digest/engines/scalar_rounds.h"
#include "digest/engines/sha1_constants.h"

namespace digest::engines {

namespace {

using u32 = std::uint32_t;

// One constant for each group of 20 rounds.
constexpr const u32 (&kK)[4] = kSHA1Constants;

// The schedules of a pair of blocks: step j (0 to 19) makes words 4j to
// 4j + 3 of both blocks (those of the first in the low half) and stores them,
// plus the round constant, at wk[8j ..]. The last eight steps stay in
// registers, step j in w[j % 8].
template <int J>
[[gnu::always_inline]] inline void Store(__m256i x, u32* wk) {
    __m256i* to = reinterpret_cast<__m256i*>(wk + 8 * J);
    _mm256_storeu_si256(to, _mm256_add_epi32(x, _mm256_set1_epi32(static_cast<int>(kK[J / 5]))));
    // The rounds are to read their words from memory, each an operand of an
    // addition, rather than have the compiler move them out of the vector
    // register one at a time.
    asm("" : "+m"(*to));
}

// Step J. Steps 0 to 3 load the big-endian block words (the second block may
// be the first one again); t = 4J below.
template <int J>
[[gnu::always_inline]] inline void Step(__m256i (&w)[8], u32* wk, const std::uint8_t* first,
                                        const std::uint8_t* second) {
    __m256i x;
    if constexpr (J < 4) {
        const __m256i swap = _mm256_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL, 0x0c0d0e0f08090a0bLL,
                                               0x0405060700010203LL);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * J));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 16 * J));
        x = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1), swap);
    } else {
        x = avx2_schedule::SHA1Step<J, avx2_schedule::Ops256>(w);
    }
    w[J % 8] = x;
    Store<J>(x, wk);
}

template <int... J>
[[gnu::always_inline]] inline void Steps(__m256i (&w)[8], u32* wk, const std::uint8_t* first,
                                         const std::uint8_t* second, std::integer_sequence<int, J...>) {
    (Step<J>(w, wk, first, second), ...);
}

// Round T (0 to 159) of a pair, T / 80 being the block, its words at wk
// (see Step); a block's last round adds the words into the state. Every
// eighth round starts with step T / 8 of the schedules of the next pair
// (blocks `first` and `second`), stored at wkNext.
template <int T>
[[gnu::always_inline]] inline void PairRound(u32 (&v)[5], u32* state, __m256i (&w)[8], const u32* wk,
                                             u32* wkNext, const std::uint8_t* first, const std::uint8_t* second) {
    if constexpr (T % 8 == 0) Step<T / 8>(w, wkNext, first, second);
    // Round t works on (a, b, c, d, e) rotated right by t mod 5 places.
    constexpr int t = T % 80, r = t % 5;
    SHA1Round<t>(v[(5 - r) % 5], v[(6 - r) % 5], v[(7 - r) % 5], v[(8 - r) % 5], v[(9 - r) % 5],
                 wk[8 * (t / 4) + 4 * (T / 80) + t % 4]);
    if constexpr (t == 79) {
        for (int i = 0; i < 5; ++i) v[i] = state[i] += v[i];
    }
}

template <int... T>
[[gnu::always_inline]] inline void PairRounds(u32 (&v)[5], u32* state, __m256i (&w)[8], const u32* wk,
                                              u32* wkNext, const std::uint8_t* first, const std::uint8_t* second,
                                              std::integer_sequence<int, T...>) {
    (PairRound<T>(v, state, w, wk, wkNext, first, second), ...);
}

template <int First, int... T>
[[gnu::always_inline]] inline void HalfPair(u32 (&v)[5], u32* state, __m256i (&w)[8], const u32* wk, u32* wkNext,
                                            const std::uint8_t* first, const std::uint8_t* second,
                                            std::integer_sequence<int, T...>) {
    PairRounds(v, state, w, wk, wkNext, first, second, std::integer_sequence<int, First + T...>{});
}

}  // namespace

// Blocks go in pairs. While the rounds of one pair run, which leave the vector
// execution ports idle, the schedules of the next pair are computed, one step
// per eight rounds, into the other half of a double buffer; the first pair's
// are computed beforehand. Spread out like this the schedule costs less than
// computed ahead of each block's rounds, or one block at a time in 128-bit
// registers. The last pair, or the last block alone, computes the schedules
// of its own blocks once more, for no one. The rounds of a pair are unrolled,
// which keeps the last eight schedule steps in registers and the offsets of
// all words constant.
void SHA1Avx2(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    if (count == 0) return;
    constexpr auto kEighty = std::make_integer_sequence<int, 80>{};
    u32 wk[2][160];
    __m256i w[8];
    Steps(w, wk[0], blocks, count >= 2 ? blocks + 64 : blocks, std::make_integer_sequence<int, 20>{});
    u32 v[5] = {state[0], state[1], state[2], state[3], state[4]};
    for (int current = 0;; current ^= 1) {
        const std::uint8_t* next = count > 2 ? blocks + 128 : blocks;
        const std::uint8_t* nextSecond = count > 3 ? next + 64 : next;
        HalfPair<0>(v, state, w, wk[current], wk[current ^ 1], next, nextSecond, kEighty);
        if (count == 1) return;
        HalfPair<80>(v, state, w, wk[current], wk[current ^ 1], next, nextSecond, kEighty);
        if (count == 2) return;
        count -= 2;
        blocks += 128;
    }
}

}  // namespace digest::engines
