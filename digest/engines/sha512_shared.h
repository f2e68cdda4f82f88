// SHA-512 block compression of several chaining values fed the same blocks,
// four at a time, one state in each 64-bit lane of 256-bit vector registers,
// shared by the AVX2 and the AVX-512 engines of the fused SHA-512 family. The round
// functions (Sigma0, Sigma1, Ch, Maj) differ between them; each engine file
// defines those in an `Ops` type and instantiates CompressShared with it.
//
// Everything here has internal linkage: every engine file gets its own copy,
// compiled with its own instruction-set flags (see kernels.h).
//
// Word a of the four states is one register, and so on to h. The message
// schedule is the same for every state, so it is computed once per block, in
// general-purpose registers, which the vector rounds leave idle, and its
// words plus the round constants are added to the four lanes from memory.
// Each round also makes one schedule word: round t of a block makes word
// t + 16 of that block (t < 64) or word t - 64 of the next one, so that the
// schedule runs sixteen rounds ahead of the rounds that read it and its own
// chain never holds them up. The rounds go in passes of sixteen, the first
// four in a loop, the fifth, which loads the next block, on its own.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/sha2_constants.h"
#include "digest/engines/word_ops.h"

namespace digest::engines {

namespace {

namespace sha512_shared {

using u64 = std::uint64_t;
using V = __m256i;

// The value of a vector sum as it stands: the compiler may not regroup the
// additions around it (it reassociates vector integer sums as freely as
// scalar ones), which keeps the order chosen for a round's dependency chains.
[[gnu::always_inline]] inline V Settled(V x) {
#if defined(__x86_64__)
    asm("" : "+v"(x));
#endif
    return x;
}

[[gnu::always_inline]] inline V Add(V x, V y) { return _mm256_add_epi64(x, y); }

// x plus a word of memory in every lane.
[[gnu::always_inline]] inline V AddBroadcast(V x, const u64* word) {
    return _mm256_add_epi64(x, _mm256_set1_epi64x(static_cast<long long>(*word)));
}

// A 4 x 4 transposition: words 0-3 of state i in x_i become word j of the
// four states in x_j (lane i holding state i's), and the other way round.
[[gnu::always_inline]] inline void Transpose(V& x0, V& x1, V& x2, V& x3) {
    const V t0 = _mm256_unpacklo_epi64(x0, x1), t1 = _mm256_unpackhi_epi64(x0, x1);
    const V t2 = _mm256_unpacklo_epi64(x2, x3), t3 = _mm256_unpackhi_epi64(x2, x3);
    x0 = _mm256_permute2x128_si256(t0, t2, 0x20);
    x1 = _mm256_permute2x128_si256(t1, t3, 0x20);
    x2 = _mm256_permute2x128_si256(t0, t2, 0x31);
    x3 = _mm256_permute2x128_si256(t1, t3, 0x31);
}

// The eight words of `n` states (1 to 4) into v[0..7]; an unused lane runs
// a copy of state 0, which is never stored back.
inline void LoadStates(u64* const* states, std::size_t n, V (&v)[8]) {
    const u64* s[4];
    for (std::size_t i = 0; i < 4; ++i) s[i] = states[i < n ? i : 0];
    for (int half = 0; half < 2; ++half) {
        V x[4];
        for (int i = 0; i < 4; ++i) x[i] = _mm256_loadu_si256(reinterpret_cast<const V*>(s[i] + 4 * half));
        Transpose(x[0], x[1], x[2], x[3]);
        for (int i = 0; i < 4; ++i) v[4 * half + i] = x[i];
    }
}

inline void StoreStates(u64* const* states, std::size_t n, const V (&v)[8]) {
    for (int half = 0; half < 2; ++half) {
        V x[4] = {v[4 * half], v[4 * half + 1], v[4 * half + 2], v[4 * half + 3]};
        Transpose(x[0], x[1], x[2], x[3]);
        for (std::size_t i = 0; i < n; ++i) _mm256_storeu_si256(reinterpret_cast<V*>(states[i] + 4 * half), x[i]);
    }
}

// The message schedule of one block at a time: the last sixteen words in a
// ring (W[t] in w[t % 16]) and every word of the block plus its round
// constant in wk[0..79], read by the rounds.
struct Schedule {
    u64 w[16];
    u64 wk[80];

    // Word J (0 to 15) of a block.
    template <int J>
    [[gnu::always_inline]] void Load(const std::uint8_t* block) {
        w[J] = LoadBig<u64>(block + 8 * J);
        Publish(J, w[J] + kRoundConstants64[J]);
    }

    // Word t (16 to 79; I = t mod 16) of the block from the sixteen before it.
    template <int I>
    [[gnu::always_inline]] void Expand(int t) {
        const u64 w2 = w[(I + 14) % 16], w15 = w[(I + 1) % 16];
        const u64 sigma1 = Ror(w2, 19) ^ Ror(w2, 61) ^ (w2 >> 6);
        const u64 sigma0 = Ror(w15, 1) ^ Ror(w15, 8) ^ (w15 >> 7);
        w[I] += sigma0 + w[(I + 9) % 16] + sigma1;
        Publish(t, w[I] + kRoundConstants64[t]);
    }

    // The word goes through memory, out of the compiler's sight: it would
    // otherwise carry it in a general-purpose register and broadcast it from
    // there, two more operations per round, instead of adding it to the lanes
    // straight from memory.
    [[gnu::always_inline]] void Publish(int t, u64 word) {
        wk[t] = word;
        asm("" : "+m"(wk[t]));
    }
};

// One round on (a, ..., h); the words change roles instead of places: the
// next e goes into d and the next a into h. Where vector operations take
// two cycles (AMD's Zen 5), what counts is how many of them each chain goes
// through:
// - next e = ((d + h + W[t] + K[t]) + Ch(e, f, g)) + Sigma1(e): the first
//   sum waits for no word of this round's e, so the chain from e to next e is
//   Sigma1 (rotations, then their exclusive or) and one addition, with Ch
//   done beside Sigma1;
// - next a = ((next e - d) + Maj(a, b, c)) + Sigma0(a), next e - d being
//   T1: from a, Sigma0 and one addition, as long as e's chain; from next e,
//   three additions, so next a follows next e by a round and keeps pace.
template <class Ops>
[[gnu::always_inline]] inline void Round(V a, V b, V c, V& d, V e, V f, V g, V& h, const u64* wk) {
    const V dhk = Settled(Add(AddBroadcast(h, wk), d));
    const V e1 = Add(Settled(Add(dhk, Ops::Ch(e, f, g))), Ops::Sigma1(e));
    const V t1 = Settled(_mm256_sub_epi64(e1, d));
    h = Add(Settled(Add(t1, Ops::Maj(a, b, c))), Ops::Sigma0(a));
    d = e1;
}

// Round `base` + I of a block (I from 0 to 15, `base` a multiple of 16),
// working on (a, ..., h) rotated right by I mod 8 places, and one step of
// the schedule: word `base` + I + 16 of this block, or in the last pass
// word I of the next.
template <class Ops, bool Last, int I>
[[gnu::always_inline]] inline void PassRound(V (&v)[8], Schedule& s, int base, const std::uint8_t* next) {
    constexpr int r = I % 8;
    Round<Ops>(v[(8 - r) % 8], v[(9 - r) % 8], v[(10 - r) % 8], v[(11 - r) % 8], v[(12 - r) % 8],
               v[(13 - r) % 8], v[(14 - r) % 8], v[(15 - r) % 8], s.wk + base + I);
    if constexpr (Last) {
        s.Load<I>(next);
    } else {
        s.Expand<I>(base + I + 16);
    }
}

// Sixteen rounds; after them the words are back in their places.
template <class Ops, bool Last, int... I>
[[gnu::always_inline]] inline void Pass(V (&v)[8], Schedule& s, int base, const std::uint8_t* next,
                                        std::integer_sequence<int, I...>) {
    (PassRound<Ops, Last, I>(v, s, base, next), ...);
}

template <int... J>
[[gnu::always_inline]] inline void LoadBlock(Schedule& s, const std::uint8_t* block,
                                             std::integer_sequence<int, J...>) {
    (s.Load<J>(block), ...);
}

// Up to four states. The last block's rounds load the words of that same
// block again, unused: cheaper than a second copy of the rounds without them.
template <class Ops>
void CompressGroup(u64* const* states, std::size_t n, const std::uint8_t* blocks, std::size_t count) {
    if (count == 0) return;
    constexpr auto kSixteen = std::make_integer_sequence<int, 16>{};
    Schedule s;
    LoadBlock(s, blocks, kSixteen);
    V h[8];
    LoadStates(states, n, h);
    for (;; blocks += 128) {
        const std::uint8_t* next = count > 1 ? blocks + 128 : blocks;
        V v[8];
        for (int i = 0; i < 8; ++i) v[i] = h[i];
        for (int base = 0; base < 64; base += 16) Pass<Ops, false>(v, s, base, next, kSixteen);
        Pass<Ops, true>(v, s, 64, next, kSixteen);
        for (int i = 0; i < 8; ++i) h[i] = Add(h[i], v[i]);
        if (--count == 0) break;
    }
    StoreStates(states, n, h);
}

// Any number of states, four at a time. A state left alone goes to
// `single`, an engine of one state: the rounds of four lanes take as long as
// those of one, which one state's engine, its chain in general-purpose
// registers, runs in less time.
template <class Ops>
void CompressShared(u64* const* states, std::size_t stateCount, const std::uint8_t* blocks, std::size_t count,
                    void (*single)(u64*, const std::uint8_t*, std::size_t) noexcept) {
    for (std::size_t i = 0; i < stateCount; i += 4) {
        const std::size_t n = stateCount - i < 4 ? stateCount - i : 4;
        if (n == 1) {
            single(states[i], blocks, count);
        } else {
            CompressGroup<Ops>(states + i, n, blocks, count);
        }
    }
}

}  // namespace sha512_shared

}  // namespace

}  // namespace digest::engines
