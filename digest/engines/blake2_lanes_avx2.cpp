// BLAKE2b and BLAKE2s on several messages at once for processors with AVX2
// (compiled with -mavx2): blake2_lanes.h on the operations of lanes_avx2.h,
// four BLAKE2b messages (64-bit lanes) or eight BLAKE2s messages (32-bit
// lanes) in YMM registers. Rotations by whole bytes are one byte shuffle,
// the others two shifts and an or; the counters' carries are a signed
// compare of the words with their top bits flipped.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "digest/engines/blake2_lanes.h"
#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx2.h"

namespace digest::engines {

namespace {

struct Carry64 {
    [[gnu::always_inline]] static void Add(__m256i& low, __m256i& high, __m256i step) {
        const __m256i top = _mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ull));
        low = _mm256_add_epi64(low, step);
        // -1 in the lanes whose sum wrapped (is below the step).
        const __m256i wrapped = _mm256_cmpgt_epi64(_mm256_xor_si256(step, top), _mm256_xor_si256(low, top));
        high = _mm256_sub_epi64(high, wrapped);
    }
};

struct Carry32 {
    [[gnu::always_inline]] static void Add(__m256i& low, __m256i& high, __m256i step) {
        const __m256i top = _mm256_set1_epi32(static_cast<int>(0x80000000u));
        low = _mm256_add_epi32(low, step);
        const __m256i wrapped = _mm256_cmpgt_epi32(_mm256_xor_si256(step, top), _mm256_xor_si256(low, top));
        high = _mm256_sub_epi32(high, wrapped);
    }
};

using Wide = blake2_lanes::Kernel<lanes::Avx2x64, Carry64>;
using Narrow = blake2_lanes::Kernel<lanes::Avx2x32, Carry32>;

}  // namespace

void BLAKE2bLanesAvx2(const BLAKE2Lane<std::uint64_t>* lanes, std::size_t laneCount, std::size_t count) noexcept {
    if (count == 0) return;
    blake_g::Batches<Wide>(laneCount, [&]<class K>(std::size_t first, std::size_t n) { K::Run(lanes + first, n, count); });
}

void BLAKE2sLanesAvx2(const BLAKE2Lane<std::uint32_t>* lanes, std::size_t laneCount, std::size_t count) noexcept {
    if (count == 0) return;
    blake_g::Batches<Narrow>(laneCount, [&]<class K>(std::size_t first, std::size_t n) { K::Run(lanes + first, n, count); });
}

}  // namespace digest::engines
