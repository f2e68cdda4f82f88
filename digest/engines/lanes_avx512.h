// The vector operations of lanes_driver.h on AVX-512 F registers (files
// compiled with -mavx512f -mavx512vl): sixteen 32-bit lanes or eight 64-bit
// lanes in a ZMM register. Rotations are one vprold/vprolq, every
// three-input function one vpternlog. The byte swap of big-endian words
// needs no AVX-512 BW: two rotations and a bit-by-bit choice.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace digest::engines {

namespace {

namespace lanes {

// Truth tables of vpternlog on (x, y, z) = (0xF0, 0xCC, 0xAA).
constexpr int kXor3 = 0x96;      // x ^ y ^ z
constexpr int kChoose = 0xCA;    // x ? y : z
constexpr int kMajority = 0xE8;  // at least two of x, y, z
constexpr int kXorOrNot = 0x2D;  // x ^ (y | ~z)

// The zero-masked forms of shifts, rotations, unpacks and shuffles with
// every word kept are the plain instructions; GCC 12's plain forms warn of
// their undefined source.

// The four 128-bit quarters of a, b, c, d transposed: quarter q of out[p] is
// quarter p of the q-th input.
[[gnu::always_inline]] inline void TransposeQuarters(__m512i a, __m512i b, __m512i c, __m512i d, __m512i* out0,
                                                     __m512i* out1, __m512i* out2, __m512i* out3) {
    const __m512i ab01 = _mm512_maskz_shuffle_i32x4(0xFFFF, a, b, 0x44);  // a0 a1 b0 b1
    const __m512i ab23 = _mm512_maskz_shuffle_i32x4(0xFFFF, a, b, 0xEE);  // a2 a3 b2 b3
    const __m512i cd01 = _mm512_maskz_shuffle_i32x4(0xFFFF, c, d, 0x44);
    const __m512i cd23 = _mm512_maskz_shuffle_i32x4(0xFFFF, c, d, 0xEE);
    *out0 = _mm512_maskz_shuffle_i32x4(0xFFFF, ab01, cd01, 0x88);  // a0 b0 c0 d0
    *out1 = _mm512_maskz_shuffle_i32x4(0xFFFF, ab01, cd01, 0xDD);  // a1 b1 c1 d1
    *out2 = _mm512_maskz_shuffle_i32x4(0xFFFF, ab23, cd23, 0x88);
    *out3 = _mm512_maskz_shuffle_i32x4(0xFFFF, ab23, cd23, 0xDD);
}

// The operations that do not depend on the word width.
struct Avx512Common {
    using V = __m512i;
    static constexpr bool kThreeInput = true;
    [[gnu::always_inline]] static V And(V x, V y) { return _mm512_and_si512(x, y); }
    [[gnu::always_inline]] static V Xor(V x, V y) { return _mm512_xor_si512(x, y); }
    [[gnu::always_inline]] static V Xor3(V x, V y, V z) { return _mm512_ternarylogic_epi32(x, y, z, kXor3); }
    [[gnu::always_inline]] static V Choose(V x, V y, V z) { return _mm512_ternarylogic_epi32(x, y, z, kChoose); }
    [[gnu::always_inline]] static V Majority(V x, V y, V z) { return _mm512_ternarylogic_epi32(x, y, z, kMajority); }
    [[gnu::always_inline]] static V XorOrNot(V x, V y, V z) { return _mm512_ternarylogic_epi32(x, y, z, kXorOrNot); }
    // The value as it stands: the compiler may not regroup sums around it.
    [[gnu::always_inline]] static V Settled(V x) {
        asm("" : "+v"(x));
        return x;
    }
    [[gnu::always_inline]] static V LoadU(const void* p) { return _mm512_loadu_si512(p); }
    [[gnu::always_inline]] static void StoreU(void* p, V x) { _mm512_storeu_si512(p, x); }
};

// Sixteen 32-bit lanes.
struct Avx512x32 : Avx512Common {
    using Word = std::uint32_t;
    static constexpr std::size_t kWidth = 16;

    [[gnu::always_inline]] static V Set(Word w) { return _mm512_set1_epi32(static_cast<int>(w)); }
    [[gnu::always_inline]] static V Add(V x, V y) { return _mm512_add_epi32(x, y); }
    template <unsigned N>
    [[gnu::always_inline]] static V Rol(V x) { return _mm512_maskz_rol_epi32(0xFFFF, x, N); }
    template <unsigned N>
    [[gnu::always_inline]] static V Ror(V x) { return _mm512_maskz_ror_epi32(0xFFFF, x, N); }
    template <unsigned N>
    [[gnu::always_inline]] static V Shr(V x) { return _mm512_maskz_srli_epi32(0xFFFF, x, N); }
    // Bytes 0 and 2 of each word from the rotation by 8, 1 and 3 from the
    // rotation by 24.
    [[gnu::always_inline]] static V ByteSwap(V x) { return Choose(Set(0x00FF00FF), Rol<8>(x), Rol<24>(x)); }

    // A 16 x 16 transposition of 32-bit words: pairs of rows interleaved by
    // words, then by pairs of words, which leaves in each 128-bit quarter
    // one word of four rows; then the quarters.
    [[gnu::always_inline]] static void LoadBlock(const std::uint8_t* const* rows, V (&w)[16]) {
        V r[16], t[16], b[4][4];
        for (std::size_t i = 0; i < 16; ++i) r[i] = LoadU(rows[i]);
        for (std::size_t p = 0; p < 8; ++p) {
            t[2 * p] = _mm512_maskz_unpacklo_epi32(0xFFFF, r[2 * p], r[2 * p + 1]);
            t[2 * p + 1] = _mm512_maskz_unpackhi_epi32(0xFFFF, r[2 * p], r[2 * p + 1]);
        }
        // Quarter c of b[q][k]: word 4c + k of rows 4q to 4q + 3.
        for (std::size_t q = 0; q < 4; ++q) {
            b[q][0] = _mm512_maskz_unpacklo_epi64(0xFF, t[4 * q], t[4 * q + 2]);
            b[q][1] = _mm512_maskz_unpackhi_epi64(0xFF, t[4 * q], t[4 * q + 2]);
            b[q][2] = _mm512_maskz_unpacklo_epi64(0xFF, t[4 * q + 1], t[4 * q + 3]);
            b[q][3] = _mm512_maskz_unpackhi_epi64(0xFF, t[4 * q + 1], t[4 * q + 3]);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            TransposeQuarters(b[0][k], b[1][k], b[2][k], b[3][k], &w[k], &w[4 + k], &w[8 + k], &w[12 + k]);
        }
    }
};

// Eight 64-bit lanes.
struct Avx512x64 : Avx512Common {
    using Word = std::uint64_t;
    static constexpr std::size_t kWidth = 8;

    [[gnu::always_inline]] static V Set(Word w) { return _mm512_set1_epi64(static_cast<long long>(w)); }
    [[gnu::always_inline]] static V Add(V x, V y) { return _mm512_add_epi64(x, y); }
    template <unsigned N>
    [[gnu::always_inline]] static V Rol(V x) { return _mm512_maskz_rol_epi64(0xFF, x, N); }
    template <unsigned N>
    [[gnu::always_inline]] static V Ror(V x) { return _mm512_maskz_ror_epi64(0xFF, x, N); }
    template <unsigned N>
    [[gnu::always_inline]] static V Shr(V x) { return _mm512_maskz_srli_epi64(0xFF, x, N); }
    // Each 32-bit half byte-swapped (as in Avx512x32), then the halves
    // exchanged.
    [[gnu::always_inline]] static V ByteSwap(V x) {
        const V halves = Choose(_mm512_set1_epi32(0x00FF00FF), _mm512_maskz_rol_epi32(0xFFFF, x, 8),
                                _mm512_maskz_rol_epi32(0xFFFF, x, 24));
        return Rol<32>(halves);
    }

    // Two 8 x 8 transpositions of 64-bit words (words 0 to 7 and 8 to 15):
    // pairs of rows interleaved, which leaves in each 128-bit quarter one
    // word of two rows; then the quarters.
    [[gnu::always_inline]] static void LoadBlock(const std::uint8_t* const* rows, V (&w)[16]) {
        for (std::size_t half = 0; half < 2; ++half) {
            V b[4][2];
            // Quarter c of b[p][k]: word 8 * half + 2c + k of rows 2p and 2p + 1.
            for (std::size_t p = 0; p < 4; ++p) {
                const V r0 = LoadU(rows[2 * p] + 64 * half), r1 = LoadU(rows[2 * p + 1] + 64 * half);
                b[p][0] = _mm512_maskz_unpacklo_epi64(0xFF, r0, r1);
                b[p][1] = _mm512_maskz_unpackhi_epi64(0xFF, r0, r1);
            }
            V* out = w + 8 * half;
            for (std::size_t k = 0; k < 2; ++k) {
                TransposeQuarters(b[0][k], b[1][k], b[2][k], b[3][k], &out[k], &out[2 + k], &out[4 + k],
                                  &out[6 + k]);
            }
        }
    }
};

}  // namespace lanes

}  // namespace

}  // namespace digest::engines
