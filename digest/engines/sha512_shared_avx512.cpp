// SHA-512 block compression of several states fed the same blocks, for
// processors with AVX-512 F and VL and BMI1/BMI2 (compiled with -mavx2
// -mavx512f -mavx512vl -mbmi -mbmi2): the engine of sha512_shared.h with
// AVX-512's rotate and three-input logic, which make Sigma0 and Sigma1 three
// rotations and one exclusive or each, and Ch and Maj one operation each. A
// state left alone goes to the one-state engine of the same extensions.
#include <immintrin.h>

#include "digest/engines/kernels.h"
#include "digest/engines/sha512_shared.h"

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

void SHA512SharedAvx512(std::uint64_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                        std::size_t count) noexcept {
    sha512_shared::CompressShared<Avx512Ops>(states, stateCount, blocks, count, SHA512Avx512);
}

}  // namespace digest::engines
