// The round functions of the SHA-512 lanes with AVX-512 F and VL (compiled
// with -mavx2 -mavx512f -mavx512vl -mbmi -mbmi2), for sha512_shared.h:
// AVX-512's rotate and three-input logic make Sigma0 and Sigma1 three
// rotations and one exclusive or each, and Ch and Maj one operation each.
// Shared by the engine of the SHA-512 sizes alone and the one that runs MD5
// beside them; internal linkage, like everything the engine files share
// (see kernels.h).
#pragma once

#include <immintrin.h>

namespace digest::engines {

namespace {

struct Avx512Ops {
    using V = __m256i;
    // Truth tables of the three-input logic, inputs (x, y, z) as
    // (0xf0, 0xcc, 0xaa): x ^ y ^ z, x ? y : z, and the majority.
    static constexpr int kXor3 = 0x96, kChoose = 0xca, kMajority = 0xe8;

    static V Sigma0(V a) {
        return _mm256_ternarylogic_epi64(_mm256_ror_epi64(a, 28), _mm256_ror_epi64(a, 34), _mm256_ror_epi64(a, 39),
                                         kXor3);
    }
    static V Sigma1(V e) {
        return _mm256_ternarylogic_epi64(_mm256_ror_epi64(e, 14), _mm256_ror_epi64(e, 18), _mm256_ror_epi64(e, 41),
                                         kXor3);
    }
    static V Ch(V e, V f, V g) { return _mm256_ternarylogic_epi64(e, f, g, kChoose); }
    static V Maj(V a, V b, V c) { return _mm256_ternarylogic_epi64(a, b, c, kMajority); }
};

}  // namespace

}  // namespace digest::engines
