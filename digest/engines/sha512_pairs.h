// SHA-512 block compression with the message schedule in 256-bit vector
// registers and the rounds in general-purpose registers, shared by the
// AVX2 and the AVX-512 engines. Only the sigma functions of the schedule
// differ between them; each engine file defines those in a `Lanes` type and
// instantiates CompressPairs with it.
//
// Everything here has internal linkage: every engine file gets its own copy,
// compiled with its own instruction-set flags (see kernels.h).
//
// Blocks go in pairs. The schedules of both blocks of a pair are computed
// together, one block in each 128-bit half, two words per step (W[t] depends
// on W[t-2], so no more words of a block can be made at once), and stored
// with the round constants added. Each step waits for the one before it, a
// chain of vector operations with latencies of their own; the rounds are a
// chain too, so the two go side by side: while the rounds of one pair run,
// the schedule of the next pair is computed, a step after every four rounds,
// into the other half of a double buffer. The rounds use BMI2's rorx, which
// rotates without touching the flags, and BMI1's andn for the ~e & g of Ch.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/scalar_rounds.h"
#include "digest/engines/sha2_constants.h"

namespace digest::engines {

namespace {

namespace sha512_pairs {

using u64 = std::uint64_t;

// The schedule of a pair of blocks: step j (0 to 39) makes words 2j and
// 2j + 1 of both blocks and stores them, plus the round constants, at
// wk[4j .. 4j + 3] (first block's words in the low half). The last eight
// steps are kept, step j in w[j % 8]; the latest also in `last`, which the
// next step waits for, so that it need not make a round trip through memory.
template <class Lanes>
struct Schedule {
    __m256i w[8];
    __m256i last;

    // Steps 0 to 7: the block words, big-endian, to machine order.
    [[gnu::always_inline]] void Load(const std::uint8_t* first, const std::uint8_t* second, u64* wk) {
        const __m256i swap = _mm256_set_epi64x(0x08090a0b0c0d0e0fLL, 0x0001020304050607LL, 0x08090a0b0c0d0e0fLL,
                                               0x0001020304050607LL);
        for (int j = 0; j < 8; ++j) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * j));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 16 * j));
            w[j] = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1), swap);
            Store(w[j], j, wk);
        }
        last = w[7];
    }

    // Step j, 8 to 39, from the eight before it; Slot is j % 8.
    template <int Slot>
    [[gnu::always_inline]] void Step(int j, u64* wk) {
        // W[t-15], W[t-14] and W[t-7], W[t-6] for t = 2j straddle two steps.
        const __m256i w15 = _mm256_alignr_epi8(w[(Slot + 1) % 8], w[Slot], 8);
        const __m256i w7 = _mm256_alignr_epi8(w[(Slot + 5) % 8], w[(Slot + 4) % 8], 8);
        // sigma1 of the step before comes last: the rest need not wait.
        const __m256i rest = _mm256_add_epi64(_mm256_add_epi64(w[Slot], Lanes::Sigma0(w15)), w7);
        last = _mm256_add_epi64(rest, Lanes::Sigma1(last));
        w[Slot] = last;
        Store(last, j, wk);
    }

    [[gnu::always_inline]] static void Store(__m256i x, int j, u64* wk) {
        const __m256i k = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants64 + 2 * j)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(wk + 4 * j), _mm256_add_epi64(x, k));
    }

    // All forty steps at once, for the first pair.
    void Whole(const std::uint8_t* first, const std::uint8_t* second, u64* wk) {
        Load(first, second, wk);
        for (int j = 8; j < 40; j += 8) {
            Step<0>(j, wk), Step<1>(j + 1, wk), Step<2>(j + 2, wk), Step<3>(j + 3, wk);
            Step<4>(j + 4, wk), Step<5>(j + 5, wk), Step<6>(j + 6, wk), Step<7>(j + 7, wk);
        }
    }
};

// One round on (a, ..., h); the words change roles instead of places: the
// next e goes into d and the next a into h. The two chains that carry from
// round to round are four operations long:
// - next e = (d + h + W[t] + K[t]) + (e & f) + (~e & g) + Sigma1(e), the sum
//   of the last two being Ch(e, f, g) (they have no bit in common), Sigma1
//   added last;
// - next a = T1 + Maj(a, b, c) + Sigma0(a), with T1 = next e - d and
//   Maj = (b & c) + (a & (b ^ c)) (no bit in common either), so that
//   ((b & c) - d + next e) + (a & (b ^ c)) + Sigma0(a), Sigma0 added last,
//   waits for a only in its last two operations.
// Nothing but the eight words lives from one round to the next, so all of
// them stay in registers.
[[gnu::always_inline]] inline void Round(u64 a, u64 b, u64 c, u64& d, u64 e, u64 f, u64 g, u64& h, u64 wk) {
    const u64 bcLessD = (b & c) - d;
    const u64 dhk = Settled(d + h + wk);
    const u64 sigma1 = Ror(e, 14) ^ Ror(e, 18) ^ Ror(e, 41);
    d = Settled(Settled(dhk + (e & f)) + (~e & g)) + sigma1;
    const u64 sigma0 = Ror(a, 28) ^ Ror(a, 34) ^ Ror(a, 39);
    h = Settled(Settled(bcLessD + d) + (a & (b ^ c))) + sigma0;
}

// Round I (0 to 15) of a pass of sixteen: it works on (a, ..., h) rotated
// right by I mod 8 places, and reads its word at wk[4 (I / 2) + I % 2].
template <int I>
[[gnu::always_inline]] inline void PassRound(u64 (&v)[8], const u64* wk) {
    constexpr int r = I % 8;
    Round(v[(8 - r) % 8], v[(9 - r) % 8], v[(10 - r) % 8], v[(11 - r) % 8], v[(12 - r) % 8], v[(13 - r) % 8],
          v[(14 - r) % 8], v[(15 - r) % 8], wk[4 * (I / 2) + I % 2]);
}

// Sixteen rounds; after them the words are back in their places.
template <int... I>
[[gnu::always_inline]] inline void Pass(u64 (&v)[8], const u64* wk, std::integer_sequence<int, I...>) {
    (PassRound<I>(v, wk), ...);
}

// Sixteen rounds with steps j to j + 3 of the other schedule among them, one
// after every four rounds; Slot is j % 8.
template <int Slot, class Lanes, int... I>
[[gnu::always_inline]] inline void PassWithSteps(u64 (&v)[8], const u64* wk, Schedule<Lanes>& s, int j,
                                                 u64* otherWk, std::integer_sequence<int, I...>) {
    ((PassRound<4 * I>(v, wk), PassRound<4 * I + 1>(v, wk), PassRound<4 * I + 2>(v, wk),
      PassRound<4 * I + 3>(v, wk), s.template Step<Slot + I>(j + I, otherWk)),
     ...);
}

// The 80 rounds of a block whose words are at wk[0, 1, 4, 5, 8, ...], with
// steps j to j + 15 of the other schedule among them (j % 8 == 0).
template <class Lanes>
[[gnu::always_inline]] inline void Block(u64 (&v)[8], const u64* wk, Schedule<Lanes>& s, int j, u64* otherWk) {
    constexpr auto kFour = std::make_integer_sequence<int, 4>{};
    for (int q = 0; q < 2; ++q) {
        PassWithSteps<0>(v, wk + 64 * q, s, j + 8 * q, otherWk, kFour);
        PassWithSteps<4>(v, wk + 64 * q + 32, s, j + 8 * q + 4, otherWk, kFour);
    }
    Pass(v, wk + 128, std::make_integer_sequence<int, 16>{});
}

inline void AddInto(u64* state, u64 (&v)[8]) {
    for (int i = 0; i < 8; ++i) v[i] = state[i] += v[i];
}

// The second block of the pair starting at `pair`, or the first again if it
// is the last block (its schedule is then computed but not used).
inline const std::uint8_t* Second(const std::uint8_t* pair, std::size_t left) {
    return left >= 2 ? pair + 128 : pair;
}

// After the last pair the same blocks are scheduled once more, unused:
// cheaper than a second copy of the loop without the steps.
template <class Lanes>
void CompressPairs(u64* state, const std::uint8_t* blocks, std::size_t count) {
    if (count == 0) return;
    alignas(32) u64 wk[2][160];
    Schedule<Lanes> s;
    s.Whole(blocks, Second(blocks, count), wk[0]);
    u64 v[8];
    for (int i = 0; i < 8; ++i) v[i] = state[i];
    for (int current = 0;; current ^= 1) {
        const std::size_t left = count > 2 ? count - 2 : count;
        const std::uint8_t* next = count > 2 ? blocks + 256 : blocks;
        u64* nextWk = wk[current ^ 1];
        s.Load(next, Second(next, left), nextWk);
        Block(v, wk[current], s, 8, nextWk);
        AddInto(state, v);
        if (count == 1) return;
        Block(v, wk[current] + 2, s, 24, nextWk);
        AddInto(state, v);
        if (count == 2) return;
        count -= 2;
        blocks += 256;
    }
}

}  // namespace sha512_pairs

}  // namespace

}  // namespace digest::engines
