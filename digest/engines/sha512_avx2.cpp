// SHA-512 block compression for processors with AVX2 and BMI1/BMI2 (compiled
// with -mavx2 -mbmi -mbmi2): the engine of sha512_pairs.h, with the schedule's
// rotations made of two shifts and an or.
#include <immintrin.h>

#include "digest/engines/kernels.h"
#include "digest/engines/sha512_pairs.h"

namespace digest::engines {

namespace {

struct Avx2Lanes {
    static __m256i Ror(__m256i x, int n) {
        return _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, 64 - n));
    }
    static __m256i Sigma0(__m256i x) {
        return _mm256_xor_si256(_mm256_xor_si256(Ror(x, 1), Ror(x, 8)), _mm256_srli_epi64(x, 7));
    }
    static __m256i Sigma1(__m256i x) {
        return _mm256_xor_si256(_mm256_xor_si256(Ror(x, 19), Ror(x, 61)), _mm256_srli_epi64(x, 6));
    }
};

}  // namespace

void SHA512Avx2(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    sha512_pairs::CompressPairs<Avx2Lanes>(state, blocks, count);
}

}  // namespace digest::engines
