// CRC-32 by folding with carry-less multiplication, one code for both bit
// orders: 16 bytes of message at a time sit in a 128-bit register as a
// polynomial of degree below 128, and a register is folded over a distance
// onto the bytes that far ahead by two 64 x 64-bit carry-less products and
// the multipliers of crc_models.h (FoldConstants), whose only difference
// between the bit orders is a byte reversal on loading for the MSB-first
// CRC. Several registers run side by side, each its own chain, and are
// folded onto one another at the end; the last 16 bytes that they leave,
// reduced from a zero register, and the bytes past the last whole 16 go
// through the model's table engine. For files compiled with -mssse3 -mpclmul
// at least; internal linkage, like everything the engine files share (see
// kernels.h).
#pragma once

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/crc_models.h"

namespace digest::engines {

namespace {

namespace crcs {

// The table engine that finishes what the folding leaves.
using Finish = std::uint32_t (*)(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept;

// Sixteen bytes in the folding form, 128-bit registers.
template <const Model& M>
struct Lane128 {
    [[gnu::always_inline]] static __m128i Reversal() {
        return _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    }
    [[gnu::always_inline]] static __m128i Load(const std::uint8_t* p) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if constexpr (M.reflected) return x;
        else return _mm_shuffle_epi8(x, Reversal());
    }
    [[gnu::always_inline]] static void Store(std::uint8_t* p, __m128i x) {
        if constexpr (!M.reflected) x = _mm_shuffle_epi8(x, Reversal());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
    }
    // The register exclusive-ored into the first four bytes of the message.
    [[gnu::always_inline]] static __m128i Inject(__m128i x, std::uint32_t r) {
        const int word = static_cast<int>(r);
        return _mm_xor_si128(x, M.reflected ? _mm_setr_epi32(word, 0, 0, 0) : _mm_setr_epi32(0, 0, 0, word));
    }
    [[gnu::always_inline]] static __m128i Multipliers(Pair k) {
        return _mm_set_epi64x(static_cast<long long>(k.hi), static_cast<long long>(k.lo));
    }
    // x folded over the distance of k (without what it lands on).
    [[gnu::always_inline]] static __m128i Fold(__m128i x, __m128i k) {
        return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
    }
    [[gnu::always_inline]] static __m128i FoldOnto(__m128i x, __m128i k, __m128i next) {
        return _mm_xor_si128(Fold(x, k), next);
    }

    // The register for the bytes folded into x, then the bytes left.
    [[gnu::always_inline]] static std::uint32_t Reduce(__m128i x, const std::uint8_t* p, std::size_t n,
                                                       Finish finish) {
        std::uint8_t last[16];
        Store(last, x);
        return finish(finish(0, last, 16), p, n);
    }

    // One register, 16 bytes a step: at least 16 bytes.
    [[gnu::always_inline]] static std::uint32_t Single(__m128i x, const std::uint8_t* p, std::size_t n,
                                                       Finish finish) {
        const __m128i k = Multipliers(FoldConstants(M, 128));
        for (; n >= 16; n -= 16, p += 16) x = FoldOnto(x, k, Load(p));
        return Reduce(x, p, n, finish);
    }

    // S registers side by side, 16 * S bytes a step; at least 32 * S bytes,
    // fewer through one register or the table.
    template <std::size_t S>
    static std::uint32_t Streams(std::uint32_t r, const std::uint8_t* p, std::size_t n, Finish finish) {
        if (n < 32 * S) return n >= 32 ? Single(Inject(Load(p), r), p + 16, n - 16, finish) : finish(r, p, n);
        __m128i x[S];
        for (std::size_t s = 0; s < S; ++s) x[s] = Load(p + 16 * s);
        x[0] = Inject(x[0], r);
        p += 16 * S;
        n -= 16 * S;
        const __m128i k = Multipliers(FoldConstants(M, 128 * S));
        for (; n >= 16 * S; n -= 16 * S, p += 16 * S) {
            for (std::size_t s = 0; s < S; ++s) x[s] = FoldOnto(x[s], k, Load(p + 16 * s));
        }
        return Single(Join(x, std::make_index_sequence<S - 1>{}), p, n, finish);
    }

    // Registers that hold consecutive 16 bytes, each folded over the
    // distance to the last at once.
    template <std::size_t S, std::size_t... I>
    [[gnu::always_inline]] static __m128i Join(const __m128i (&x)[S], std::index_sequence<I...>) {
        __m128i joined = x[S - 1];
        ((joined = _mm_xor_si128(joined, Fold(x[I], Multipliers(FoldConstants(M, 128 * (S - 1 - I)))))), ...);
        return joined;
    }
};

}  // namespace crcs

}  // namespace

}  // namespace digest::engines
