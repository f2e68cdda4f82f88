// MD5 beside SHA-1 or SHA-256 over the same blocks, for processors with AVX2
// and BMI1/BMI2 but without the SHA extensions (compiled with -mavx2 -mbmi
// -mbmi2): the functions of interleave.h with the scalar rounds of
// scalar_rounds.h, whose message schedules are computed in vector registers,
// four words a step, a step every four rounds, two steps ahead of the rounds
// that need them, and stored with the round constants added.
//
// Here every function's rounds run in the integer units. MD5's steps wait
// for one another and leave most of them idle, so MD5 interleaved with one
// other function costs little more than MD5 alone, and most with SHA-256,
// the dearer of the two. Other mixes measured no faster than one function
// after the other: MD5 with two others runs slower (their working words no
// longer fit in the registers), and SHA-1 beside SHA-256, or two SHA-256
// states on one schedule, gain nothing worth the code (the rounds of each
// already keep the units busy).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/interleave.h"
#include "digest/engines/kernels.h"
#include "digest/engines/scalar_rounds.h"
#include "digest/engines/sha1_constants.h"
#include "digest/engines/sha2_constants.h"

namespace digest::engines {

namespace {

using u32 = std::uint32_t;

// How many steps of four words the schedules run ahead of the rounds.
constexpr int kLead = 2;

// Four big-endian words to machine order.
inline __m128i LoadBigWords(const std::uint8_t* p) {
    const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), swap);
}

template <int N>
inline __m128i RolWords(__m128i x) {
    return _mm_or_si128(_mm_slli_epi32(x, N), _mm_srli_epi32(x, 32 - N));
}

// SHA-1 (5 words), one round a group.
class SHA1 {
public:
    static constexpr int kGroups = 80;

    explicit SHA1(u32* state) : state_(state), v_{state[0], state[1], state[2], state[3], state[4]} {}

    [[gnu::always_inline]] void Begin(const std::uint8_t* block) {
        for (int i = 0; i < 5; ++i) saved_[i] = v_[i];
        for (int j = 0; j < 4; ++j) w_[j] = LoadBigWords(block + 16 * j);
        Ahead(std::make_integer_sequence<int, kLead>{});
    }

    // Round T works on (a, b, c, d, e) rotated right by T mod 5 places.
    template <int T>
    [[gnu::always_inline]] void Rounds() {
        if constexpr (T % 4 == 0 && T / 4 + kLead < 20) Schedule<T / 4 + kLead>();
        constexpr int r = T % 5;
        SHA1Round<T>(v_[(5 - r) % 5], v_[(6 - r) % 5], v_[(7 - r) % 5], v_[(8 - r) % 5], v_[(9 - r) % 5], wk_[T]);
    }

    [[gnu::always_inline]] void End() {
        for (int i = 0; i < 5; ++i) v_[i] += saved_[i];
    }

    void Store() const {
        for (int i = 0; i < 5; ++i) state_[i] = v_[i];
    }

private:
    // Step J: W[4J .. 4J + 3] (steps 0 to 3 are the block's words, loaded by
    // Begin), into w_[J % 8] and, plus K, into wk_.
    template <int J>
    [[gnu::always_inline]] void Schedule() {
        constexpr const u32 (&kK)[4] = kSHA1Constants;
        if constexpr (J >= 4 && J < 8) {
            // W[t+i] = rol1(W[t+i-3] ^ W[t+i-8] ^ W[t+i-14] ^ W[t+i-16]),
            // t = 4J. W[t-3 .. t-1] come from step J - 1; W[t], the last
            // word's first term, is made by this step, so that word is
            // completed afterwards with rol1(W[t]) = rol2 of the first
            // word's sum.
            const __m128i w3 = _mm_srli_si128(w_[(J + 7) % 8], 4);
            const __m128i w14 = _mm_alignr_epi8(w_[(J + 5) % 8], w_[(J + 4) % 8], 8);
            const __m128i sum = _mm_xor_si128(_mm_xor_si128(w3, w_[(J + 6) % 8]), _mm_xor_si128(w14, w_[(J + 4) % 8]));
            w_[J % 8] = _mm_xor_si128(RolWords<1>(sum), RolWords<2>(_mm_slli_si128(sum, 12)));
        } else if constexpr (J >= 8) {
            // From t = 32 on, expanding every term of the recurrence once
            // gives W[t] = rol2(W[t-6] ^ W[t-16] ^ W[t-28] ^ W[t-32]), whose
            // terms are all at least four words back.
            const __m128i w6 = _mm_alignr_epi8(w_[(J + 7) % 8], w_[(J + 6) % 8], 8);
            const __m128i sum =
                _mm_xor_si128(_mm_xor_si128(w6, w_[(J + 4) % 8]), _mm_xor_si128(w_[(J + 1) % 8], w_[J % 8]));
            w_[J % 8] = RolWords<2>(sum);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(wk_ + 4 * J),
                         _mm_add_epi32(w_[J % 8], _mm_set1_epi32(static_cast<int>(kK[J / 5]))));
    }

    template <int... J>
    [[gnu::always_inline]] void Ahead(std::integer_sequence<int, J...>) {
        (Schedule<J>(), ...);
    }

    u32* state_;
    u32 v_[5];
    u32 saved_[5];
    __m128i w_[8];  // the last eight steps, step j in w_[j % 8]
    u32 wk_[80];
};

// sigma0 of the schedule on four words: rotations by 7 and 18 and a shift by
// 3.
inline __m128i SmallSigma0(__m128i x) {
    const __m128i rotations = _mm_xor_si128(_mm_xor_si128(_mm_srli_epi32(x, 7), _mm_slli_epi32(x, 25)),
                                            _mm_xor_si128(_mm_srli_epi32(x, 18), _mm_slli_epi32(x, 14)));
    return _mm_xor_si128(rotations, _mm_srli_epi32(x, 3));
}

// sigma1 of the schedule (rotations by 17 and 19, shift by 10) on words 2 and
// 3 when `High` is false, on words 0 and 1 when it is true. The two words are
// each copied into both halves of a 64-bit lane, so that the 64-bit right
// shifts leave the rotations in the lane's low word. The results come back
// as words 0 and 1 (or 2 and 3), zeros elsewhere.
template <bool High>
inline __m128i SmallSigma1Pair(__m128i x) {
    const __m128i doubled = _mm_shuffle_epi32(x, High ? 0x50 : 0xFA);
    const __m128i rotations = _mm_xor_si128(_mm_srli_epi64(doubled, 17), _mm_srli_epi64(doubled, 19));
    const __m128i sum = _mm_xor_si128(rotations, _mm_srli_epi32(doubled, 10));
    // Bytes 0-3 and 8-11 (the lanes' low words) to the wanted place; an
    // index with the top bit set gives a zero byte.
    const __m128i place = High ? _mm_set_epi64x(0x0b0a090803020100LL, -1) : _mm_set_epi64x(-1, 0x0b0a090803020100LL);
    return _mm_shuffle_epi8(sum, place);
}

// SHA-256 (8 words), one round a group.
class SHA256 {
public:
    static constexpr int kGroups = 64;

    explicit SHA256(u32* state) : state_(state) {
        for (int i = 0; i < 8; ++i) v_[i] = state[i];
    }

    [[gnu::always_inline]] void Begin(const std::uint8_t* block) {
        for (int i = 0; i < 8; ++i) saved_[i] = v_[i];
        for (int j = 0; j < 4; ++j) w_[j] = LoadBigWords(block + 16 * j);
        Ahead(std::make_integer_sequence<int, kLead>{});
    }

    // Round T works on (a, ..., h) rotated right by T mod 8 places.
    template <int T>
    [[gnu::always_inline]] void Rounds() {
        if constexpr (T % 4 == 0 && T / 4 + kLead < 16) Schedule<T / 4 + kLead>();
        constexpr int r = T % 8;
        SHA256Round(v_[(8 - r) % 8], v_[(9 - r) % 8], v_[(10 - r) % 8], v_[(11 - r) % 8], v_[(12 - r) % 8],
                    v_[(13 - r) % 8], v_[(14 - r) % 8], v_[(15 - r) % 8], wk_[T]);
    }

    [[gnu::always_inline]] void End() {
        for (int i = 0; i < 8; ++i) v_[i] += saved_[i];
    }

    void Store() const {
        for (int i = 0; i < 8; ++i) state_[i] = v_[i];
    }

private:
    // Step J: W[4J .. 4J + 3] (steps 0 to 3 are the block's words, loaded by
    // Begin), into w_[J % 4] and, plus K, into wk_.
    template <int J>
    [[gnu::always_inline]] void Schedule() {
        if constexpr (J >= 4) {
            // W[t-16 .. t-13] to W[t-4 .. t-1] for t = 4J; W[t-15 ..] and
            // W[t-7 ..] straddle two of them. W[t] and W[t+1] need sigma1 of
            // W[t-2] and W[t-1]; W[t+2] and W[t+3] need it of W[t] and
            // W[t+1], just made.
            const __m128i w16 = w_[J % 4], w12 = w_[(J + 1) % 4], w8 = w_[(J + 2) % 4], w4 = w_[(J + 3) % 4];
            const __m128i w15 = _mm_alignr_epi8(w12, w16, 4);
            const __m128i w7 = _mm_alignr_epi8(w4, w8, 4);
            __m128i x = _mm_add_epi32(_mm_add_epi32(w16, SmallSigma0(w15)), w7);
            x = _mm_add_epi32(x, SmallSigma1Pair<false>(w4));
            w_[J % 4] = _mm_add_epi32(x, SmallSigma1Pair<true>(x));
        }
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants32 + 4 * J));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(wk_ + 4 * J), _mm_add_epi32(w_[J % 4], k));
    }

    template <int... J>
    [[gnu::always_inline]] void Ahead(std::integer_sequence<int, J...>) {
        (Schedule<J>(), ...);
    }

    u32* state_;
    u32 v_[8];
    u32 saved_[8];
    __m128i w_[4];  // the last four steps, step j in w_[j % 4]
    u32 wk_[64];
};

}  // namespace

// MD5 takes a SHA-256 state if there is one, SHA-1 otherwise; every other
// state goes to the AVX2 engine of its own family, which is what that family
// uses wherever this engine is chosen.
void Mixed64Avx2(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256, std::size_t sha256Count,
                 const std::uint8_t* blocks, std::size_t count) noexcept {
    std::size_t done = 0;
    if (md5 != nullptr && sha256Count > 0) {
        interleave::Run(blocks, count, interleave::MD5(md5), SHA256(sha256[done++]));
    } else if (md5 != nullptr && sha1 != nullptr) {
        interleave::Run(blocks, count, interleave::MD5(md5), SHA1(sha1));
        sha1 = nullptr;
    } else if (md5 != nullptr) {
        MD5Portable(md5, blocks, count);
    }
    if (sha1 != nullptr) SHA1Avx2(sha1, blocks, count);
    for (; done < sha256Count; ++done) SHA256Avx2(sha256[done], blocks, count);
}

}  // namespace digest::engines
