// SHA-256 block compression for processors with AVX2 and BMI1/BMI2 but
// without the SHA extensions (compiled with -mavx2 -mbmi -mbmi2). The message
// schedules of two blocks are computed together in AVX2 registers, one block
// in each 128-bit half, four words per step, and stored with the round
// constants added. The rounds run in general-purpose registers, where BMI2's
// rorx rotates into a new register without touching the flags and BMI1's andn
// computes the ~e & g of Ch in one instruction.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/avx2_schedule.h"
#include "digest/engines/kernels.h"
#include "digest/engines/scalar_rounds.h"
#include "digest/engines/sha2_constants.h"

namespace digest::engines {

namespace {

using u32 = std::uint32_t;

// Step j (0 to 15) of the schedules of blocks `first` and `second` (which may
// be the same block): words 4j to 4j + 3 of both, at w[8j ..] (those of the
// first block in the low half), and the same plus the round constants at
// wk[8j ..].
inline void ScheduleStep(int j, const std::uint8_t* first, const std::uint8_t* second, u32* w, u32* wk) {
    __m256i x;
    if (j < 4) {
        // Big-endian words to machine order.
        const __m256i swap = _mm256_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL, 0x0c0d0e0f08090a0bLL,
                                               0x0405060700010203LL);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 16 * j));
        x = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1), swap);
    } else {
        const auto at = [w, j](int back) {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 8 * (j - back)));
        };
        x = avx2_schedule::SHA256Step<avx2_schedule::Ops256>(at(4), at(3), at(2), at(1));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 8 * j), x);
    const __m256i k = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants32 + 4 * j)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(wk + 8 * j), _mm256_add_epi32(x, k));
}

// Eight rounds, whose words start at wk (a block's words are in groups of
// four, eight apart; see ScheduleStep); after them the words are back in
// their places. Round I works on (a, ..., h) rotated right by I places.
template <int... I>
[[gnu::always_inline]] inline void EightRounds(u32 (&v)[8], const u32* wk, std::integer_sequence<int, I...>) {
    (SHA256Round(v[(8 - I) % 8], v[(9 - I) % 8], v[(10 - I) % 8], v[(11 - I) % 8], v[(12 - I) % 8], v[(13 - I) % 8],
           v[(14 - I) % 8], v[(15 - I) % 8], wk[8 * (I / 4) + I % 4]),
     ...);
}

void AddInto(u32* state, u32 (&v)[8]) {
    for (int i = 0; i < 8; ++i) v[i] = state[i] += v[i];
}

}  // namespace

// Blocks go in pairs. While the rounds of one pair run, which leave the vector
// execution ports idle, the schedules of the next pair are computed, one step
// per eight rounds, into the other half of a double buffer; the first pair's
// are computed beforehand. Spread out like this the schedule costs less than
// computed ahead of each block's rounds. The rounds run as passes of eight: a
// loop small enough for the processor's decoded-op cache, in which the
// compiler keeps the eight words in registers.
void SHA256Avx2(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    if (count == 0) return;
    constexpr auto kEight = std::make_integer_sequence<int, 8>{};
    u32 w[128];
    u32 wk[2][128];
    for (int j = 0; j < 16; ++j) ScheduleStep(j, blocks, count >= 2 ? blocks + 64 : blocks, w, wk[0]);

    u32 v[8];
    for (int i = 0; i < 8; ++i) v[i] = state[i];
    int current = 0;
    for (; count > 2; count -= 2, current ^= 1) {
        const std::uint8_t* next = blocks + 128;
        const std::uint8_t* nextSecond = count >= 4 ? next + 64 : next;
        for (int half = 0; half < 2; ++half) {
            const u32* passWk = wk[current] + 4 * half;
            for (int j = 8 * half; j < 8 * half + 8; ++j, passWk += 16) {
                EightRounds(v, passWk, kEight);
                ScheduleStep(j, next, nextSecond, w, wk[current ^ 1]);
            }
            AddInto(state, v);
        }
        blocks = next;
    }
    // The last pair, or the last block alone, with no schedule left to make.
    for (std::size_t half = 0; half < count; ++half) {
        const u32* passWk = wk[current] + 4 * half;
        for (int pass = 0; pass < 8; ++pass, passWk += 16) EightRounds(v, passWk, kEight);
        AddInto(state, v);
    }
}

}  // namespace digest::engines
