// SHA-512 block compression for processors with AVX-512 F and VL and BMI1/
// BMI2 (compiled with -mavx2 -mavx512f -mavx512vl -mbmi -mbmi2): the engine of
// sha512_pairs.h on 256-bit registers still, but with AVX-512's rotate and
// three-input exclusive or, which make each step of the schedule a much
// shorter chain than two shifts, an or and two exclusive ors. On processors
// where vector operations take two cycles, that chain is what the AVX2
// engine waits for.
#include <immintrin.h>

#include "digest/engines/kernels.h"
#include "digest/engines/sha512_pairs.h"

namespace digest::engines {

namespace {

struct Avx512Lanes {
    // 0x96: the truth table of a ^ b ^ c.
    static __m256i Sigma0(__m256i x) {
        return _mm256_ternarylogic_epi64(_mm256_ror_epi64(x, 1), _mm256_ror_epi64(x, 8), _mm256_srli_epi64(x, 7),
                                         0x96);
    }
    static __m256i Sigma1(__m256i x) {
        return _mm256_ternarylogic_epi64(_mm256_ror_epi64(x, 19), _mm256_ror_epi64(x, 61),
                                         _mm256_srli_epi64(x, 6), 0x96);
    }
};

}  // namespace

void SHA512Avx512(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    sha512_pairs::CompressPairs<Avx512Lanes>(state, blocks, count);
}

}  // namespace digest::engines
