// SHA-512 block compression for processors with AVX2 and BMI1/BMI2 (compiled
// with -mavx2 -mbmi -mbmi2). The message schedules of two blocks are computed
// together in AVX2 registers, one block in each 128-bit half, two words per
// step (W[t] depends on W[t-2], so no more words of a block can be made at
// once), and stored with the round constants added. The rounds then run in
// general-purpose registers, where BMI2's rorx rotates without touching the
// flags and BMI1's andn computes the ~e & g of Ch in one instruction.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engine_list.h"
#include "digest/sha2_constants.h"

namespace digest::engines {

namespace {

using u64 = std::uint64_t;

inline u64 Ror(u64 x, int n) { return (x >> n) | (x << (64 - n)); }

// The value of a partial sum as it stands: the compiler may not regroup the
// additions around it, which keeps the order chosen for the round's
// dependency chains (compilers otherwise reassociate integer sums freely).
inline u64 Settled(u64 x) {
#if defined(__x86_64__)
    asm("" : "+r"(x));
#endif
    return x;
}

inline __m256i RorLanes(__m256i x, int n) {
    return _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, 64 - n));
}

// sigma0 and sigma1 of the schedule, on four words at once.
inline __m256i SmallSigma0(__m256i x) {
    return _mm256_xor_si256(_mm256_xor_si256(RorLanes(x, 1), RorLanes(x, 8)), _mm256_srli_epi64(x, 7));
}

inline __m256i SmallSigma1(__m256i x) {
    return _mm256_xor_si256(_mm256_xor_si256(RorLanes(x, 19), RorLanes(x, 61)), _mm256_srli_epi64(x, 6));
}

// Step j (0 to 39) of the schedules of blocks `first` and `second` (which
// may be the same block): words 2j and 2j + 1 of both, in w[j] (words of the
// first block in the low half), and the same plus the round constants at
// wk[4j .. 4j + 3].
inline void ScheduleStep(int j, const std::uint8_t* first, const std::uint8_t* second, __m256i* w, u64* wk) {
    __m256i x;
    if (j < 8) {
        // Big-endian 64-bit words to machine order, in each 128-bit half.
        const __m256i swap = _mm256_set_epi64x(0x08090a0b0c0d0e0fLL, 0x0001020304050607LL,
                                               0x08090a0b0c0d0e0fLL, 0x0001020304050607LL);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 16 * j));
        x = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1), swap);
    } else {
        // W[t-15], W[t-14] and W[t-7], W[t-6] for t = 2j straddle two pairs.
        const __m256i w15 = _mm256_alignr_epi8(w[j - 7], w[j - 8], 8);
        const __m256i w7 = _mm256_alignr_epi8(w[j - 3], w[j - 4], 8);
        x = _mm256_add_epi64(_mm256_add_epi64(w[j - 8], SmallSigma0(w15)),
                             _mm256_add_epi64(w7, SmallSigma1(w[j - 1])));
    }
    w[j] = x;
    const __m256i k = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(sha2::kRoundConstants64 + 2 * j)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(wk + 4 * j), _mm256_add_epi64(x, k));
}

// One round; T1 goes into d (the next e) and T1 + T2 into h (the next a),
// and the words change roles instead of places. The two chains that carry
// from round to round are kept four operations long:
// - next e = (d + h + W[t] + K[t] + Ch(e, f, g)) + Sigma1(e), Sigma1 added
//   last; Ch is (e & f) + (~e & g) (the two have no bit in common), andn
//   making the second in one instruction;
// - next a = (T1 + (b & c)) + (a & (b ^ c)) + Sigma0(a), Sigma0 added last;
//   that is Maj(a, b, c), since b & c and a & (b ^ c) have no bit in common.
//   This round's a ^ b and a & b are the next round's b ^ c and b & c, so
//   they are passed on in `bxc` and `bandc`.
template <int I>
[[gnu::always_inline]] inline void Round(u64 a, u64 b, u64& d, u64 e, u64 f, u64 g, u64& h, u64& bxc, u64& bandc,
                                         const u64* wk) {
    const u64 x = h + wk[I / 2 * 4 + I % 2] + (e & f) + (~e & g);
    const u64 sigma1 = Ror(e, 14) ^ Ror(e, 18) ^ Ror(e, 41);
    const u64 t1 = Settled(x) + sigma1;
    d = Settled(d + x) + sigma1;
    const u64 sigma0 = Ror(a, 28) ^ Ror(a, 34) ^ Ror(a, 39);
    h = Settled(Settled(t1 + bandc) + (a & bxc)) + sigma0;
    bxc = a ^ b;
    bandc = a & b;
}
// Rounds First .. First + 3 of a pass of eight.
template <int First, int... I>
[[gnu::always_inline]] inline void FourRounds(u64 (&v)[8], u64& bxc, u64& bandc, const u64* wk,
                                              std::integer_sequence<int, I...>) {
    // Round t works on (a, ..., h) rotated right by t mod 8 places.
    (Round<First + I>(v[(8 - First - I) % 8], v[(9 - First - I) % 8], v[(11 - First - I) % 8],
                      v[(12 - First - I) % 8], v[(13 - First - I) % 8], v[(14 - First - I) % 8],
                      v[(15 - First - I) % 8], bxc, bandc, wk),
     ...);
}

}  // namespace

// Blocks go in pairs. While the rounds of one pair run (latency-bound, with
// execution ports to spare), the schedule of the next pair is computed, one
// step per four rounds, into the other half of a double buffer. The rounds
// run as passes of eight, after which the words are back in their places: a
// loop small enough for the processor's decoded-op cache.
void SHA512Avx2(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    if (count == 0) return;
    alignas(32) u64 wk[2][160];
    __m256i w[40];
    const auto second = [&](std::size_t left, const std::uint8_t* pair) { return left >= 2 ? pair + 128 : pair; };
    for (int j = 0; j < 40; ++j) ScheduleStep(j, blocks, second(count, blocks), w, wk[0]);

    u64 v[8];
    for (int i = 0; i < 8; ++i) v[i] = state[i];
    u64 bxc = 0, bandc = 0;
    for (int current = 0;; current ^= 1) {
        const std::size_t inPair = count >= 2 ? 2 : 1;
        const std::uint8_t* next = blocks + 256;
        const bool haveNext = count > 2;
        for (int pass = 0; pass < 20; ++pass) {
            const bool rounds = pass < 10 || inPair == 2;
            // Block 0 of the pair reads words t at 4(t/2) + t%2, block 1
            // two places further.
            const u64* passWk = wk[current] + 16 * (pass % 10) + 2 * (pass / 10);
            if (rounds && pass % 10 == 0) {
                bxc = v[1] ^ v[2];
                bandc = v[1] & v[2];
            }
            if (rounds) FourRounds<0>(v, bxc, bandc, passWk, std::make_integer_sequence<int, 4>{});
            if (haveNext) ScheduleStep(2 * pass, next, second(count - 2, next), w, wk[current ^ 1]);
            if (rounds) FourRounds<4>(v, bxc, bandc, passWk, std::make_integer_sequence<int, 4>{});
            if (haveNext) ScheduleStep(2 * pass + 1, next, second(count - 2, next), w, wk[current ^ 1]);
            if (rounds && pass % 10 == 9) {
                for (int i = 0; i < 8; ++i) v[i] = state[i] += v[i];
            }
        }
        if (!haveNext) break;
        count -= 2;
        blocks = next;
    }
}

}  // namespace digest::engines
