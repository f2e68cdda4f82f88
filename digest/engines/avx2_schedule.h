// The message-schedule steps of SHA-1 and SHA-256 in vector registers, four
// words a step, shared by the engines compiled with -mavx2 -mbmi -mbmi2: in
// 128-bit registers for one block (mixed_avx2.cpp) and in 256-bit registers
// for two blocks at once, one in each 128-bit half (sha1_avx2.cpp,
// sha256_avx2.cpp). Every operation used works within 128-bit halves, so one
// template over the operations serves both widths. Internal linkage, like everything the engine
// files share: each file gets its own copy, compiled with its own
// instruction-set flags (see kernels.h).
#pragma once

#include <immintrin.h>

namespace digest::engines {

namespace {

namespace avx2_schedule {

// The operations on four 32-bit words per 128-bit half: one block's words
// (Ops128) or two blocks' (Ops256).
struct Ops128 {
    using V = __m128i;
    static __m128i Xor(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
    static __m128i Or(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
    static __m128i Add(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
    template <int N>
    static __m128i ShiftLeft32(__m128i x) { return _mm_slli_epi32(x, N); }
    template <int N>
    static __m128i ShiftRight32(__m128i x) { return _mm_srli_epi32(x, N); }
    template <int N>
    static __m128i ShiftRight64(__m128i x) { return _mm_srli_epi64(x, N); }
    template <int N>
    static __m128i BytesLeft(__m128i x) { return _mm_slli_si128(x, N); }
    template <int N>
    static __m128i BytesRight(__m128i x) { return _mm_srli_si128(x, N); }
    template <int N>
    static __m128i Align(__m128i high, __m128i low) { return _mm_alignr_epi8(high, low, N); }
    template <int Order>
    static __m128i Shuffle32(__m128i x) { return _mm_shuffle_epi32(x, Order); }
    static __m128i Shuffle8(__m128i x, __m128i order) { return _mm_shuffle_epi8(x, order); }
    static __m128i Pattern(long long high, long long low) { return _mm_set_epi64x(high, low); }
};

struct Ops256 {
    using V = __m256i;
    static __m256i Xor(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
    static __m256i Or(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
    static __m256i Add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
    template <int N>
    static __m256i ShiftLeft32(__m256i x) { return _mm256_slli_epi32(x, N); }
    template <int N>
    static __m256i ShiftRight32(__m256i x) { return _mm256_srli_epi32(x, N); }
    template <int N>
    static __m256i ShiftRight64(__m256i x) { return _mm256_srli_epi64(x, N); }
    template <int N>
    static __m256i BytesLeft(__m256i x) { return _mm256_slli_si256(x, N); }
    template <int N>
    static __m256i BytesRight(__m256i x) { return _mm256_srli_si256(x, N); }
    template <int N>
    static __m256i Align(__m256i high, __m256i low) { return _mm256_alignr_epi8(high, low, N); }
    template <int Order>
    static __m256i Shuffle32(__m256i x) { return _mm256_shuffle_epi32(x, Order); }
    static __m256i Shuffle8(__m256i x, __m256i order) { return _mm256_shuffle_epi8(x, order); }
    // The same pattern in both halves.
    static __m256i Pattern(long long high, long long low) { return _mm256_set_epi64x(high, low, high, low); }
};

template <int N, class O>
[[gnu::always_inline]] inline typename O::V RolWords(typename O::V x) {
    return O::Or(O::template ShiftLeft32<N>(x), O::template ShiftRight32<32 - N>(x));
}

// ---- SHA-1 -----------------------------------------------------------------

// Step J (4 or more) of a SHA-1 schedule: W[t .. t+3] for t = 4J, from the
// last eight steps, step j in w[j % 8].
template <int J, class O>
[[gnu::always_inline]] inline typename O::V SHA1Step(const typename O::V (&w)[8]) {
    using V = typename O::V;
    static_assert(J >= 4);
    if constexpr (J < 8) {
        // W[t+i] = rol1(W[t+i-3] ^ W[t+i-8] ^ W[t+i-14] ^ W[t+i-16]). The
        // W[t-3 .. t-1] come from step J - 1; W[t], the last word's first
        // term, is made by this step, so that word is completed afterwards
        // with rol1(W[t]) = rol2 of the first word's sum.
        const V w3 = O::template BytesRight<4>(w[(J + 7) % 8]);
        const V w14 = O::template Align<8>(w[(J + 5) % 8], w[(J + 4) % 8]);
        const V sum = O::Xor(O::Xor(w3, w[(J + 6) % 8]), O::Xor(w14, w[(J + 4) % 8]));
        return O::Xor(RolWords<1, O>(sum), RolWords<2, O>(O::template BytesLeft<12>(sum)));
    } else {
        // From t = 32 on, expanding every term of the recurrence once gives
        // W[t] = rol2(W[t-6] ^ W[t-16] ^ W[t-28] ^ W[t-32]), whose terms are
        // all at least four words back.
        const V w6 = O::template Align<8>(w[(J + 7) % 8], w[(J + 6) % 8]);
        const V sum = O::Xor(O::Xor(w6, w[(J + 4) % 8]), O::Xor(w[(J + 1) % 8], w[J % 8]));
        return RolWords<2, O>(sum);
    }
}

// ---- SHA-256 ---------------------------------------------------------------

// sigma0 of the schedule: rotations by 7 and 18 and a shift by 3.
template <class O>
[[gnu::always_inline]] inline typename O::V SmallSigma0(typename O::V x) {
    using V = typename O::V;
    const V rotations = O::Xor(O::Xor(O::template ShiftRight32<7>(x), O::template ShiftLeft32<25>(x)),
                               O::Xor(O::template ShiftRight32<18>(x), O::template ShiftLeft32<14>(x)));
    return O::Xor(rotations, O::template ShiftRight32<3>(x));
}

// sigma1 of the schedule (rotations by 17 and 19, shift by 10) on words 2 and
// 3 of each half when `High` is false, on words 0 and 1 when it is true. The
// two words are each copied into both halves of a 64-bit lane, so that the
// 64-bit right shifts leave the rotations in the lane's low word. The results
// come back as words 0 and 1 (or 2 and 3) of each half, zeros elsewhere.
template <bool High, class O>
[[gnu::always_inline]] inline typename O::V SmallSigma1Pair(typename O::V x) {
    using V = typename O::V;
    const V doubled = O::template Shuffle32<High ? 0x50 : 0xFA>(x);
    const V rotations = O::Xor(O::template ShiftRight64<17>(doubled), O::template ShiftRight64<19>(doubled));
    const V sum = O::Xor(rotations, O::template ShiftRight32<10>(doubled));
    // Bytes 0-3 and 8-11 of each half (the lanes' low words) to the wanted
    // place; an index with the top bit set gives a zero byte.
    const V place = High ? O::Pattern(0x0b0a090803020100LL, -1) : O::Pattern(-1, 0x0b0a090803020100LL);
    return O::Shuffle8(sum, place);
}

// W[t .. t+3] of a SHA-256 schedule from W[t-16 .. t-13], W[t-12 .. t-9],
// W[t-8 .. t-5] and W[t-4 .. t-1]; W[t-15 ..] and W[t-7 ..] straddle two of
// them. W[t] and W[t+1] need sigma1 of W[t-2] and W[t-1]; W[t+2] and W[t+3]
// need it of W[t] and W[t+1], just made.
template <class O>
[[gnu::always_inline]] inline typename O::V SHA256Step(typename O::V w16, typename O::V w12, typename O::V w8,
                                                       typename O::V w4) {
    using V = typename O::V;
    const V w15 = O::template Align<4>(w12, w16);
    const V w7 = O::template Align<4>(w4, w8);
    V x = O::Add(O::Add(w16, SmallSigma0<O>(w15)), w7);
    x = O::Add(x, SmallSigma1Pair<false, O>(w4));
    return O::Add(x, SmallSigma1Pair<true, O>(x));
}

}  // namespace avx2_schedule

}  // namespace

}  // namespace digest::engines
