// SHA-512 block compression of several states fed the same blocks, for
// processors with AVX2 and BMI1/BMI2 (compiled with -mavx2 -mbmi -mbmi2): the
// engine of sha512_shared.h with each rotation made of two shifts. A state
// left alone goes to the one-state engine of the same extensions.
#include <immintrin.h>

#include "digest/engines/kernels.h"
#include "digest/engines/sha512_shared.h"

namespace digest::engines {

namespace {

struct Avx2Ops {
    using V = __m256i;

    // x >> n ^ x >> m ^ x >> k, and the same rotations' left shifts, as two
    // independent halves: the six shifts wait for x only, then three levels
    // of exclusive ors (the halves of a rotation have no bit in common, so
    // their or is their exclusive or).
    template <int N, int M, int K>
    static V Sum(V x) {
        const V right = _mm256_xor_si256(_mm256_xor_si256(_mm256_srli_epi64(x, N), _mm256_srli_epi64(x, M)),
                                         _mm256_srli_epi64(x, K));
        const V left = _mm256_xor_si256(_mm256_xor_si256(_mm256_slli_epi64(x, 64 - N), _mm256_slli_epi64(x, 64 - M)),
                                        _mm256_slli_epi64(x, 64 - K));
        return _mm256_xor_si256(right, left);
    }
    static V Sigma0(V a) { return Sum<28, 34, 39>(a); }
    static V Sigma1(V e) { return Sum<14, 18, 41>(e); }
    // ((f ^ g) & e) ^ g: f ^ g does not wait for e.
    static V Ch(V e, V f, V g) { return _mm256_xor_si256(_mm256_and_si256(_mm256_xor_si256(f, g), e), g); }
    // (b & c) | (a & (b | c)): only the last two wait for a.
    static V Maj(V a, V b, V c) {
        return _mm256_or_si256(_mm256_and_si256(b, c), _mm256_and_si256(a, _mm256_or_si256(b, c)));
    }
};

}  // namespace

void SHA512SharedAvx2(std::uint64_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                      std::size_t count) noexcept {
    sha512_shared::CompressShared<Avx2Ops>(states, stateCount, blocks, count, SHA512Avx2);
}

}  // namespace digest::engines
