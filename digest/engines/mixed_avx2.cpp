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

#include "digest/engines/avx2_schedule.h"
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
        if constexpr (J >= 4) w_[J % 8] = avx2_schedule::SHA1Step<J, avx2_schedule::Ops128>(w_);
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
            using avx2_schedule::Ops128;
            w_[J % 4] = avx2_schedule::SHA256Step<Ops128>(w_[J % 4], w_[(J + 1) % 4], w_[(J + 2) % 4], w_[(J + 3) % 4]);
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
void MixedAvx2(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256, std::size_t sha256Count,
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
