// One BLAKE2 or BLAKE3 compression at a time, the 4 x 4 state's rows in four
// vector registers: a round is G on the four columns at once, then on the
// four diagonals at once. BLAKE2s and BLAKE3 take 32-bit words (rows in XMM
// registers, Rows32) and rotate by 16, 12, 8 and 7; BLAKE2b 64-bit words
// (rows in YMM registers, Rows64) and rotates by 32, 24, 16 and 63. The
// functions differ in rounds, message schedule, counter, flags and output,
// which blake2_rows.h and blake3_rows.h add. Internal linkage, like
// everything the engine files share (see kernels.h); each file brings its
// own rotations (`R`: shifts and byte shuffles, or AVX-512's
// single-instruction rotations) and its way of putting a round's message
// words into registers.
//
// The chain of one G runs through a, d, c, b and back to a; the rows are
// brought onto the diagonals by rotating a, c and d, not b, whose value is
// the last of a step's chain and so is needed first by the next: the three
// shuffles then wait for nothing. The message word is added to a before b
// is, for the same reason.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace digest::engines {

namespace {

namespace blake_rows {

// A round's message words, four to a register: the columns' first and
// second inputs, then the diagonals', in the lanes' order of the rounds
// below (lane j of a diagonal step holds a of column j - 1).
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

// The value as it stands: the compiler may not regroup a sum around it
// (a + m + b must add b last, as b is the last of the two to be ready).
template <class V>
[[gnu::always_inline]] inline V Settled(V x) {
    asm("" : "+v"(x));
    return x;
}

template <class R>
struct Rows32 {
    using V = __m128i;

    [[gnu::always_inline]] static void Half(V& a, V& b, V& c, V& d, V m, auto ror1, auto ror2) {
        a = _mm_add_epi32(Settled(_mm_add_epi32(a, m)), b);
        d = ror1(_mm_xor_si128(d, a));
        c = _mm_add_epi32(c, d);
        b = ror2(_mm_xor_si128(b, c));
    }

    [[gnu::always_inline]] static void Round(V& a, V& b, V& c, V& d, const Words128& m) {
        const auto r16 = [](V x) { return R::template Ror<16>(x); };
        const auto r12 = [](V x) { return R::template Ror<12>(x); };
        const auto r8 = [](V x) { return R::template Ror<8>(x); };
        const auto r7 = [](V x) { return R::template Ror<7>(x); };
        Half(a, b, c, d, m.columnX, r16, r12);
        Half(a, b, c, d, m.columnY, r8, r7);
        // Lane j: a of column j - 1, b of column j, c of j + 1, d of j + 2.
        a = _mm_shuffle_epi32(a, _MM_SHUFFLE(2, 1, 0, 3));
        c = _mm_shuffle_epi32(c, _MM_SHUFFLE(0, 3, 2, 1));
        d = _mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2));
        Half(a, b, c, d, m.diagonalX, r16, r12);
        Half(a, b, c, d, m.diagonalY, r8, r7);
        a = _mm_shuffle_epi32(a, _MM_SHUFFLE(0, 3, 2, 1));
        c = _mm_shuffle_epi32(c, _MM_SHUFFLE(2, 1, 0, 3));
        d = _mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2));
    }

    // The message words of round I from words(I) (an integral constant), the
    // rounds written out.
    template <class Message, std::size_t... I>
    [[gnu::always_inline]] static void Rounds(V& a, V& b, V& c, V& d, const Message& words,
                                              std::index_sequence<I...>) {
        (Round(a, b, c, d, words(std::integral_constant<std::size_t, I>{})), ...);
    }

    // A round's words gathered from the sixteen message words one by one.
    [[gnu::always_inline]] static Words128 Gather(const std::uint32_t* m, const std::uint8_t* s) {
        const auto at = [&](std::size_t lane) { return static_cast<int>(m[s[kLaneInputs[lane]]]); };
        return {_mm_setr_epi32(at(0), at(1), at(2), at(3)), _mm_setr_epi32(at(4), at(5), at(6), at(7)),
                _mm_setr_epi32(at(8), at(9), at(10), at(11)), _mm_setr_epi32(at(12), at(13), at(14), at(15))};
    }

    // The same with each word broadcast from memory (a load, no shuffle),
    // the four put together by blends (AVX2's vpbroadcastd and vpblendd).
    [[gnu::always_inline]] static Words128 Broadcast(const std::uint32_t* m, const std::uint8_t* s) {
        const auto at = [&](std::size_t lane) { return _mm_set1_epi32(static_cast<int>(m[s[kLaneInputs[lane]]])); };
        const auto four = [&](std::size_t lane) {
            return _mm_blend_epi32(_mm_blend_epi32(at(lane), at(lane + 1), 0x2), _mm_blend_epi32(at(lane + 2), at(lane + 3), 0x8),
                                   0xC);
        };
        return {four(0), four(4), four(8), four(12)};
    }
};

template <class R>
struct Rows64 {
    using V = __m256i;

    [[gnu::always_inline]] static void Half(V& a, V& b, V& c, V& d, V m, auto ror1, auto ror2) {
        a = _mm256_add_epi64(Settled(_mm256_add_epi64(a, m)), b);
        d = ror1(_mm256_xor_si256(d, a));
        c = _mm256_add_epi64(c, d);
        b = ror2(_mm256_xor_si256(b, c));
    }

    [[gnu::always_inline]] static void Round(V& a, V& b, V& c, V& d, const Words256& m) {
        const auto r32 = [](V x) { return R::template Ror<32>(x); };
        const auto r24 = [](V x) { return R::template Ror<24>(x); };
        const auto r16 = [](V x) { return R::template Ror<16>(x); };
        const auto r63 = [](V x) { return R::template Ror<63>(x); };
        Half(a, b, c, d, m.columnX, r32, r24);
        Half(a, b, c, d, m.columnY, r16, r63);
        a = _mm256_permute4x64_epi64(a, _MM_SHUFFLE(2, 1, 0, 3));
        c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(0, 3, 2, 1));
        d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(1, 0, 3, 2));
        Half(a, b, c, d, m.diagonalX, r32, r24);
        Half(a, b, c, d, m.diagonalY, r16, r63);
        a = _mm256_permute4x64_epi64(a, _MM_SHUFFLE(0, 3, 2, 1));
        c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(2, 1, 0, 3));
        d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(1, 0, 3, 2));
    }

    template <class Message, std::size_t... I>
    [[gnu::always_inline]] static void Rounds(V& a, V& b, V& c, V& d, const Message& words,
                                              std::index_sequence<I...>) {
        (Round(a, b, c, d, words(std::integral_constant<std::size_t, I>{})), ...);
    }

    // A round's words, each broadcast from memory (a load, no shuffle), the
    // four of a register put together by blends.
    [[gnu::always_inline]] static Words256 Broadcast(const std::uint64_t* m, const std::uint8_t* s) {
        const auto at = [&](std::size_t lane) {
            return _mm256_set1_epi64x(static_cast<long long>(m[s[kLaneInputs[lane]]]));
        };
        const auto four = [&](std::size_t lane) {
            return _mm256_blend_epi32(_mm256_blend_epi32(at(lane), at(lane + 1), 0x0C),
                                      _mm256_blend_epi32(at(lane + 2), at(lane + 3), 0xC0), 0xF0);
        };
        return {four(0), four(4), four(8), four(12)};
    }
};

// The words of every round taken from the block's sixteen message words,
// as the schedule S gives them (S::kRows, S::kCount rows, round r taking row
// r % kCount): by Rows::Gather (Gathered) or Rows::Broadcast (Broadcasted).
template <class Rows, class W, class S, bool kBroadcast>
struct FromMemory {
    W m[16];

    explicit FromMemory(const std::uint8_t* block) {
        __builtin_memcpy(m, block, sizeof m);  // little-endian words
    }
    template <std::size_t Round>
    [[gnu::always_inline]] auto operator()(std::integral_constant<std::size_t, Round>) const {
        if constexpr (kBroadcast) {
            return Rows::Broadcast(m, S::kRows[Round % S::kCount]);
        } else {
            return Rows::Gather(m, S::kRows[Round % S::kCount]);
        }
    }
};
template <class Rows, class W, class S>
using Gathered = FromMemory<Rows, W, S, false>;
template <class Rows, class W, class S>
using Broadcasted = FromMemory<Rows, W, S, true>;

}  // namespace blake_rows

}  // namespace

}  // namespace digest::engines
