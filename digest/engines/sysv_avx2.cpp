// The System V sum of bytes with AVX2 (compiled with -mavx2): vpsadbw adds
// each eight bytes into a 64-bit lane in one instruction, four registers of
// 32 bytes a step side by side; the lanes are added up at the end and the
// sum kept modulo 2^32, as the portable engine keeps it.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "digest/engines/kernels.h"

namespace digest::engines {

std::uint32_t SysVAvx2(std::uint32_t sum, const std::uint8_t* bytes, std::size_t size) noexcept {
    const __m256i zero = _mm256_setzero_si256();
    __m256i acc[4] = {zero, zero, zero, zero};
    for (; size >= 128; size -= 128, bytes += 128) {
        for (int i = 0; i < 4; ++i) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * i));
            acc[i] = _mm256_add_epi64(acc[i], _mm256_sad_epu8(x, zero));
        }
    }
    for (; size >= 32; size -= 32, bytes += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        acc[0] = _mm256_add_epi64(acc[0], _mm256_sad_epu8(x, zero));
    }
    const __m256i all = _mm256_add_epi64(_mm256_add_epi64(acc[0], acc[1]), _mm256_add_epi64(acc[2], acc[3]));
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
    const __m128i total = _mm_add_epi64(half, _mm_unpackhi_epi64(half, half));
    sum += static_cast<std::uint32_t>(_mm_cvtsi128_si32(total));
    for (; size > 0; --size, ++bytes) sum += *bytes;
    return sum;
}

}  // namespace digest::engines
