// The CRC-32s by folding with VPCLMULQDQ on ZMM registers (compiled with
// -mavx512f -mavx512vl -mavx512bw -mpclmul -mvpclmulqdq): four registers of
// four 128-bit lanes each, 256 bytes a step, every lane folded as in
// crc_fold.h and what lands on it added by one three-input exclusive or. At
// the end the four registers are folded onto the last, its four lanes onto
// its last one, and that 128-bit register goes on as in crc_pclmul.cpp.
// Fewer than 512 bytes take the 128-bit registers only.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "digest/engines/crc_fold.h"
#include "digest/engines/kernels.h"

namespace digest::engines {

namespace {

template <const crcs::Model& M>
struct Lane512 {
    using L = crcs::Lane128<M>;
    static constexpr std::size_t kRegisters = 4, kStep = 64 * kRegisters;

    [[gnu::always_inline]] static __m512i Load(const std::uint8_t* p) {
        const __m512i x = _mm512_loadu_si512(p);
        if constexpr (M.reflected) return x;
        else return _mm512_shuffle_epi8(x, _mm512_maskz_broadcast_i32x4(0xFFFF, L::Reversal()));
    }
    [[gnu::always_inline]] static __m512i Multipliers(crcs::Pair k) {
        return _mm512_maskz_broadcast_i32x4(0xFFFF, L::Multipliers(k));
    }
    [[gnu::always_inline]] static __m512i Fold(__m512i x, __m512i k) {
        return _mm512_xor_si512(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11));
    }
    [[gnu::always_inline]] static __m512i FoldOnto(__m512i x, __m512i k, __m512i next) {
        return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11),
                                         next, 0x96);
    }

    static std::uint32_t Run(std::uint32_t r, const std::uint8_t* p, std::size_t n, crcs::Finish finish) {
        if (n < 2 * kStep) return L::template Streams<8>(r, p, n, finish);
        __m512i x[kRegisters];
        for (std::size_t s = 0; s < kRegisters; ++s) x[s] = Load(p + 64 * s);
        x[0] = _mm512_xor_si512(x[0], _mm512_zextsi128_si512(L::Inject(_mm_setzero_si128(), r)));
        p += kStep;
        n -= kStep;
        const __m512i k = Multipliers(crcs::FoldConstants(M, 8 * kStep));
        for (; n >= kStep; n -= kStep, p += kStep) {
            for (std::size_t s = 0; s < kRegisters; ++s) x[s] = FoldOnto(x[s], k, Load(p + 64 * s));
        }
        // The registers onto the last, then 64 bytes at a time.
        const __m512i by512 = Multipliers(crcs::FoldConstants(M, 512));
        __m512i z = _mm512_ternarylogic_epi64(Fold(x[0], Multipliers(crcs::FoldConstants(M, 1536))),
                                              Fold(x[1], Multipliers(crcs::FoldConstants(M, 1024))),
                                              FoldOnto(x[2], by512, x[3]), 0x96);
        for (; n >= 64; n -= 64, p += 64) z = FoldOnto(z, by512, Load(p));
        // The lanes onto the last.
        __m128i lane = _mm512_maskz_extracti32x4_epi32(0xF, z, 3);
        lane = _mm_xor_si128(lane, L::Fold(_mm512_maskz_extracti32x4_epi32(0xF, z, 0), L::Multipliers(crcs::FoldConstants(M, 384))));
        lane = _mm_xor_si128(lane, L::Fold(_mm512_maskz_extracti32x4_epi32(0xF, z, 1), L::Multipliers(crcs::FoldConstants(M, 256))));
        lane = _mm_xor_si128(lane, L::Fold(_mm512_maskz_extracti32x4_epi32(0xF, z, 2), L::Multipliers(crcs::FoldConstants(M, 128))));
        return L::Single(lane, p, n, finish);
    }
};

}  // namespace

std::uint32_t CRCVpclmulAvx512(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept {
    return Lane512<crcs::kPosix>::Run(crc, bytes, size, CRCPortable);
}

std::uint32_t CRC32BVpclmulAvx512(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept {
    return Lane512<crcs::kZlib>::Run(crc, bytes, size, CRC32BPortable);
}

std::uint32_t CRC32CVpclmulAvx512(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept {
    return Lane512<crcs::kCastagnoli>::Run(crc, bytes, size, CRC32CPortable);
}

}  // namespace digest::engines
