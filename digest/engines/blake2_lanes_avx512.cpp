// BLAKE2b and BLAKE2s on several messages at once for processors with
// AVX-512 F and VL (compiled with -mavx512f -mavx512vl): blake2_lanes.h on
// the operations of lanes_avx512.h, eight BLAKE2b messages (64-bit lanes)
// or sixteen BLAKE2s messages (32-bit lanes) in ZMM registers. Every
// rotation is one vprorq or vprord; the counters' carries are an unsigned
// compare into a mask and a masked add.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "digest/engines/blake2_lanes.h"
#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx512.h"

namespace digest::engines {

namespace {

struct Carry64 {
    [[gnu::always_inline]] static void Add(__m512i& low, __m512i& high, __m512i step) {
        low = _mm512_add_epi64(low, step);
        high = _mm512_mask_add_epi64(high, _mm512_cmplt_epu64_mask(low, step), high, _mm512_set1_epi64(1));
    }
};

struct Carry32 {
    [[gnu::always_inline]] static void Add(__m512i& low, __m512i& high, __m512i step) {
        low = _mm512_add_epi32(low, step);
        high = _mm512_mask_add_epi32(high, _mm512_cmplt_epu32_mask(low, step), high, _mm512_set1_epi32(1));
    }
};

using Wide = blake2_lanes::Kernel<lanes::Avx512x64, Carry64>;
using Narrow = blake2_lanes::Kernel<lanes::Avx512x32, Carry32>;

}  // namespace

void BLAKE2bLanesAvx512(const BLAKE2Lane<std::uint64_t>* lanes, std::size_t laneCount, std::size_t count) noexcept {
    if (count == 0) return;
    blake_g::Batches<Wide>(laneCount, [&]<class K>(std::size_t first, std::size_t n) { K::Run(lanes + first, n, count); });
}

void BLAKE2sLanesAvx512(const BLAKE2Lane<std::uint32_t>* lanes, std::size_t laneCount, std::size_t count) noexcept {
    if (count == 0) return;
    blake_g::Batches<Narrow>(laneCount, [&]<class K>(std::size_t first, std::size_t n) { K::Run(lanes + first, n, count); });
}

}  // namespace digest::engines
