// One BLAKE2 or BLAKE3 compression at a time, the 4 x 4 state's rows in four
// vector registers: a round is G on the four columns at once, then on the
// four diagonals at once. BLAKE2s and BLAKE3 take 32-bit words (rows in XMM
// registers), BLAKE2b 64-bit words (rows in YMM registers). The functions
// differ in rounds, rotations, message schedule, counter, flags and output,
// which blake2_rows.h and blake3_rows.h add. Internal linkage, like
// everything the engine files share (see kernels.h); each file brings its
// own vector operations `O` (lanes_sse41.h, lanes_avx2.h, or those with
// AVX-512's single-instruction rotations) and its way of putting a round's
// message words into registers.
//
// The chain of one G runs through a, d, c, b and back to a; the rows are
// brought onto the diagonals by rotating a, c and d, not b, whose value is
// the last of a step's chain and so is needed first by the next: the three
// shuffles then wait for nothing.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "digest/engines/blake_g.h"

namespace digest::engines {

namespace {

namespace blake_rows {

// A round's message words, four to a register: the columns' first and
// second inputs, then the diagonals', in the lanes' order of Round (lane j
// of a diagonal step holds a of column j - 1).
struct Words128 {
    __m128i columnX, columnY, diagonalX, diagonalY;
};
struct Words256 {
    __m256i columnX, columnY, diagonalX, diagonalY;
};

// The index of the message word in each lane of the four registers of a
// round whose G steps take the words s[0] to s[15] (two per step, columns
// first).
constexpr std::uint8_t kLaneInputs[16] = {0, 2, 4, 6, 1, 3, 5, 7, 14, 8, 10, 12, 15, 9, 11, 13};

// `R`: the function's rotation counts.
template <class O, const unsigned (&R)[4]>
struct Rows {
    using V = typename O::V;
    using Words = std::conditional_t<sizeof(V) == 16, Words128, Words256>;

    // Lane j: a of column j - 1, b of column j, c of j + 1, d of j + 2; and
    // back.
    [[gnu::always_inline]] static void ToDiagonals(V& a, V& c, V& d) {
        if constexpr (sizeof(V) == 16) {
            a = _mm_shuffle_epi32(a, _MM_SHUFFLE(2, 1, 0, 3));
            c = _mm_shuffle_epi32(c, _MM_SHUFFLE(0, 3, 2, 1));
            d = _mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2));
        } else {
            a = _mm256_permute4x64_epi64(a, _MM_SHUFFLE(2, 1, 0, 3));
            c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(0, 3, 2, 1));
            d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(1, 0, 3, 2));
        }
    }
    [[gnu::always_inline]] static void FromDiagonals(V& a, V& c, V& d) {
        if constexpr (sizeof(V) == 16) {
            a = _mm_shuffle_epi32(a, _MM_SHUFFLE(0, 3, 2, 1));
            c = _mm_shuffle_epi32(c, _MM_SHUFFLE(2, 1, 0, 3));
            d = _mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2));
        } else {
            a = _mm256_permute4x64_epi64(a, _MM_SHUFFLE(0, 3, 2, 1));
            c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(2, 1, 0, 3));
            d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(1, 0, 3, 2));
        }
    }

    [[gnu::always_inline]] static void Round(V& a, V& b, V& c, V& d, const Words& m) {
        blake_g::G<O, R>(a, b, c, d, m.columnX, m.columnY);
        ToDiagonals(a, c, d);
        blake_g::G<O, R>(a, b, c, d, m.diagonalX, m.diagonalY);
        FromDiagonals(a, c, d);
    }

    // The message words of round I from words(I) (an integral constant), the
    // rounds written out.
    template <class Message, std::size_t... I>
    [[gnu::always_inline]] static void Rounds(V& a, V& b, V& c, V& d, const Message& words,
                                              std::index_sequence<I...>) {
        (Round(a, b, c, d, words(std::integral_constant<std::size_t, I>{})), ...);
    }
};

// A round's words put together from the sixteen message words: each loaded
// on its own and inserted (SSE4.1), or broadcast and blended (AVX2 and
// later: broadcasts are loads, blends run on any vector port, where inserts
// and permutes all take the one port that the diagonal steps' shuffles keep
// busy).
[[gnu::always_inline]] inline Words128 Gather(const std::uint32_t* m, const std::uint8_t* s) {
    const auto at = [&](std::size_t lane) { return static_cast<int>(m[s[kLaneInputs[lane]]]); };
    return {_mm_setr_epi32(at(0), at(1), at(2), at(3)), _mm_setr_epi32(at(4), at(5), at(6), at(7)),
            _mm_setr_epi32(at(8), at(9), at(10), at(11)), _mm_setr_epi32(at(12), at(13), at(14), at(15))};
}

#if defined(__AVX2__)
[[gnu::always_inline]] inline Words128 Broadcast(const std::uint32_t* m, const std::uint8_t* s) {
    const auto at = [&](std::size_t lane) { return _mm_set1_epi32(static_cast<int>(m[s[kLaneInputs[lane]]])); };
    const auto four = [&](std::size_t lane) {
        return _mm_blend_epi32(_mm_blend_epi32(at(lane), at(lane + 1), 0x2),
                               _mm_blend_epi32(at(lane + 2), at(lane + 3), 0x8), 0xC);
    };
    return {four(0), four(4), four(8), four(12)};
}

[[gnu::always_inline]] inline Words256 Broadcast(const std::uint64_t* m, const std::uint8_t* s) {
    const auto at = [&](std::size_t lane) {
        return _mm256_set1_epi64x(static_cast<long long>(m[s[kLaneInputs[lane]]]));
    };
    const auto four = [&](std::size_t lane) {
        return _mm256_blend_epi32(_mm256_blend_epi32(at(lane), at(lane + 1), 0x0C),
                                  _mm256_blend_epi32(at(lane + 2), at(lane + 3), 0xC0), 0xF0);
    };
    return {four(0), four(4), four(8), four(12)};
}
#endif

// The words of every round of a block, as the schedule S gives them
// (S::kRows, S::kCount rows, round r taking row r % kCount), put together
// by Gather or Broadcast.
template <class W, class S, bool kBroadcast>
struct FromMemory {
    W m[16];

    explicit FromMemory(const std::uint8_t* block) { std::memcpy(m, block, sizeof m); }  // little-endian words
    template <std::size_t Round>
    [[gnu::always_inline]] auto operator()(std::integral_constant<std::size_t, Round>) const {
        if constexpr (kBroadcast) {
            return Broadcast(m, S::kRows[Round % S::kCount]);
        } else {
            return Gather(m, S::kRows[Round % S::kCount]);
        }
    }
};
template <class W, class S>
using Gathered = FromMemory<W, S, false>;
template <class W, class S>
using Broadcasted = FromMemory<W, S, true>;

}  // namespace blake_rows

}  // namespace

}  // namespace digest::engines
