// The vector operations of lanes_sse41.h and lanes_avx2.h in XMM and YMM
// registers with AVX-512 VL's single-instruction rotations (files compiled
// with -mavx512f -mavx512vl).
#pragma once

#include <immintrin.h>

#include "digest/engines/lanes_avx2.h"
#include "digest/engines/lanes_sse41.h"

namespace digest::engines {

namespace {

namespace lanes {

// Four 32-bit lanes.
struct Avx512VLx32x4 : Sse41x32 {
    template <unsigned N>
    [[gnu::always_inline]] static V Ror(V x) {
        return _mm_maskz_ror_epi32(0xF, x, N);
    }
};

// Eight 32-bit lanes.
struct Avx512VLx32x8 : Avx2x32 {
    template <unsigned N>
    [[gnu::always_inline]] static V Ror(V x) {
        return _mm256_maskz_ror_epi32(0xFF, x, N);
    }
};

// Four 64-bit lanes.
struct Avx512VLx64x4 : Avx2x64 {
    template <unsigned N>
    [[gnu::always_inline]] static V Ror(V x) {
        return _mm256_maskz_ror_epi64(0xF, x, N);
    }
};

}  // namespace lanes

}  // namespace

}  // namespace digest::engines
