// The vector operations of lanes_driver.h on AVX2 registers (files compiled
// with -mavx2): eight 32-bit lanes or four 64-bit lanes in a YMM register.
// Without AVX-512's rotations and three-input logic, a rotation is two
// shifts and an or (one vpshufb for whole bytes), and the three-input
// functions two or three operations; the byte swap of big-endian words is
// one vpshufb.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace digest::engines {

namespace {

namespace lanes {

// The operations that do not depend on the word width.
struct Avx2Common {
    using V = __m256i;
    static constexpr bool kThreeInput = false;
    [[gnu::always_inline]] static V And(V x, V y) { return _mm256_and_si256(x, y); }
    [[gnu::always_inline]] static V Xor(V x, V y) { return _mm256_xor_si256(x, y); }
    [[gnu::always_inline]] static V Xor3(V x, V y, V z) { return _mm256_xor_si256(_mm256_xor_si256(x, y), z); }
    [[gnu::always_inline]] static V Choose(V x, V y, V z) {
        return _mm256_xor_si256(_mm256_and_si256(_mm256_xor_si256(y, z), x), z);
    }
    [[gnu::always_inline]] static V Majority(V x, V y, V z) {
        return _mm256_or_si256(_mm256_and_si256(x, y), _mm256_and_si256(_mm256_or_si256(x, y), z));
    }
    // x ^ (y | ~z) = ~(x ^ (~y & z)).
    [[gnu::always_inline]] static V XorOrNot(V x, V y, V z) {
        return _mm256_xor_si256(_mm256_xor_si256(x, _mm256_andnot_si256(y, z)), _mm256_set1_epi32(-1));
    }
    // The value as it stands: the compiler may not regroup sums around it.
    [[gnu::always_inline]] static V Settled(V x) {
        asm("" : "+v"(x));
        return x;
    }
    [[gnu::always_inline]] static V LoadU(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }
    [[gnu::always_inline]] static void StoreU(void* p, V x) { _mm256_storeu_si256(static_cast<V*>(p), x); }

    // Each word of `Bytes` bytes rotated right by K whole bytes: one vpshufb
    // instead of two shifts and an or.
    template <std::size_t Bytes, std::size_t K>
    [[gnu::always_inline]] static V RotateBytes(V x) {
        alignas(32) static constexpr std::array<std::uint8_t, 32> kOrder = [] {
            std::array<std::uint8_t, 32> order{};
            for (std::size_t i = 0; i < 32; ++i) {
                order[i] = static_cast<std::uint8_t>(i % 16 - i % Bytes + (i + K) % Bytes);
            }
            return order;
        }();
        return _mm256_shuffle_epi8(x, _mm256_load_si256(reinterpret_cast<const V*>(kOrder.data())));
    }
};

// Eight 32-bit lanes.
struct Avx2x32 : Avx2Common {
    using Word = std::uint32_t;
    static constexpr std::size_t kWidth = 8;

    // Broadcast straight from memory: a load, where the compiler's own
    // choice for a constant is two vector operations (a move from a general
    // register and a broadcast) in every round.
    [[gnu::always_inline]] static V Set(const Word& w) {
        V x;
        asm("vpbroadcastd %1, %0" : "=x"(x) : "m"(w));
        return x;
    }
    [[gnu::always_inline]] static V Add(V x, V y) { return _mm256_add_epi32(x, y); }
    template <unsigned N>
    [[gnu::always_inline]] static V Rol(V x) {
        if constexpr (N % 8 == 0) return RotateBytes<4, (32 - N) / 8>(x);
        // By one: the left shift as an addition, which more ports run.
        if constexpr (N == 1) return _mm256_or_si256(_mm256_add_epi32(x, x), _mm256_srli_epi32(x, 31));
        return _mm256_or_si256(_mm256_slli_epi32(x, N), _mm256_srli_epi32(x, 32 - N));
    }
    template <unsigned N>
    [[gnu::always_inline]] static V Ror(V x) {
        if constexpr (N % 8 == 0) return RotateBytes<4, N / 8>(x);
        return _mm256_or_si256(_mm256_srli_epi32(x, N), _mm256_slli_epi32(x, 32 - N));
    }
    template <unsigned N>
    [[gnu::always_inline]] static V Shr(V x) { return _mm256_srli_epi32(x, N); }
    [[gnu::always_inline]] static V ByteSwap(V x) {
        const V order = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5,
                                         4, 11, 10, 9, 8, 15, 14, 13, 12);
        return _mm256_shuffle_epi8(x, order);
    }

    // Two 8 x 8 transpositions of 32-bit words (words 0 to 7 and 8 to 15):
    // pairs of rows interleaved by words, then by pairs of words, which
    // leaves in each 128-bit half one word of four rows; then the halves.
    [[gnu::always_inline]] static void LoadBlock(const std::uint8_t* const* rows, V (&w)[16]) {
        for (std::size_t half = 0; half < 2; ++half) {
            V t[8];
            for (std::size_t p = 0; p < 4; ++p) {
                const V r0 = LoadU(rows[2 * p] + 32 * half), r1 = LoadU(rows[2 * p + 1] + 32 * half);
                t[2 * p] = _mm256_unpacklo_epi32(r0, r1);
                t[2 * p + 1] = _mm256_unpackhi_epi32(r0, r1);
            }
            // Half c of b[q][k]: word 8 * half + 4c + k of rows 4q to 4q + 3.
            V b[2][4];
            for (std::size_t q = 0; q < 2; ++q) {
                b[q][0] = _mm256_unpacklo_epi64(t[4 * q], t[4 * q + 2]);
                b[q][1] = _mm256_unpackhi_epi64(t[4 * q], t[4 * q + 2]);
                b[q][2] = _mm256_unpacklo_epi64(t[4 * q + 1], t[4 * q + 3]);
                b[q][3] = _mm256_unpackhi_epi64(t[4 * q + 1], t[4 * q + 3]);
            }
            V* out = w + 8 * half;
            for (std::size_t k = 0; k < 4; ++k) {
                out[k] = _mm256_permute2x128_si256(b[0][k], b[1][k], 0x20);
                out[4 + k] = _mm256_permute2x128_si256(b[0][k], b[1][k], 0x31);
            }
        }
    }
};

// Four 64-bit lanes.
struct Avx2x64 : Avx2Common {
    using Word = std::uint64_t;
    static constexpr std::size_t kWidth = 4;

    [[gnu::always_inline]] static V Set(const Word& w) {
        V x;
        asm("vpbroadcastq %1, %0" : "=x"(x) : "m"(w));
        return x;
    }
    [[gnu::always_inline]] static V Add(V x, V y) { return _mm256_add_epi64(x, y); }
    template <unsigned N>
    [[gnu::always_inline]] static V Rol(V x) {
        if constexpr (N % 8 == 0) return RotateBytes<8, (64 - N) / 8>(x);
        return _mm256_or_si256(_mm256_slli_epi64(x, N), _mm256_srli_epi64(x, 64 - N));
    }
    template <unsigned N>
    [[gnu::always_inline]] static V Ror(V x) {
        if constexpr (N % 8 == 0) return RotateBytes<8, N / 8>(x);
        return _mm256_or_si256(_mm256_srli_epi64(x, N), _mm256_slli_epi64(x, 64 - N));
    }
    template <unsigned N>
    [[gnu::always_inline]] static V Shr(V x) { return _mm256_srli_epi64(x, N); }
    [[gnu::always_inline]] static V ByteSwap(V x) {
        const V order = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
                                         0, 15, 14, 13, 12, 11, 10, 9, 8);
        return _mm256_shuffle_epi8(x, order);
    }

    // Four 4 x 4 transpositions of 64-bit words: pairs of rows interleaved,
    // which leaves in each 128-bit half one word of two rows; then the
    // halves.
    [[gnu::always_inline]] static void LoadBlock(const std::uint8_t* const* rows, V (&w)[16]) {
        for (std::size_t quarter = 0; quarter < 4; ++quarter) {
            V b[2][2];
            // Half c of b[p][k]: word 4 * quarter + 2c + k of rows 2p and 2p + 1.
            for (std::size_t p = 0; p < 2; ++p) {
                const V r0 = LoadU(rows[2 * p] + 32 * quarter), r1 = LoadU(rows[2 * p + 1] + 32 * quarter);
                b[p][0] = _mm256_unpacklo_epi64(r0, r1);
                b[p][1] = _mm256_unpackhi_epi64(r0, r1);
            }
            V* out = w + 4 * quarter;
            for (std::size_t k = 0; k < 2; ++k) {
                out[k] = _mm256_permute2x128_si256(b[0][k], b[1][k], 0x20);
                out[2 + k] = _mm256_permute2x128_si256(b[0][k], b[1][k], 0x31);
            }
        }
    }
};

}  // namespace lanes

}  // namespace

}  // namespace digest::engines
