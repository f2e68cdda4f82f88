// The rounds of SHA-1 and SHA-256 with the x86 SHA extensions, four at a
// time, shared by the SHA-NI engines of SHA-1 and SHA-256 and by those that
// run them beside other functions (compiled with -msha -msse4.1), as
// functions of interleave.h. Internal linkage, like everything the engine
// files share: each file gets its own copy, compiled with its own
// instruction-set flags (see kernels.h).
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "digest/engines/sha2_constants.h"

namespace digest::engines {

namespace {

namespace shani {

// SHA-1. sha1rnds4 performs four rounds on {A, B, C, D} (A in the highest
// lane) given E + W for the first of them; sha1nexte derives the next E from
// the A of four rounds before (rotated by 30) and adds it to the next four
// schedule words. The schedule runs four words at a time: sha1msg1 and an
// exclusive-or gather W[t-16] ^ W[t-14] ^ W[t-8], sha1msg2 adds W[t-3] and
// rotates.
class SHA1 {
public:
    static constexpr int kGroups = 20;

    explicit SHA1(std::uint32_t* state)
        : state_(state),
          abcd_(_mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B)),
          e_(_mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0)) {}

    [[gnu::always_inline]] void Begin(const std::uint8_t* block) {
        abcdSaved_ = abcd_;
        eSaved_ = e_;
        // The 16 bytes reversed: big-endian words, the first in the highest
        // lane.
        const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
        for (int i = 0; i < 4; ++i) {
            m_[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), reverse);
        }
    }

    // Rounds 4g to 4g + 3. On the way it finishes the schedule group g + 1
    // (sha1msg2, from g = 3) and advances groups g - 1 (sha1msg1) and g - 2
    // (exclusive-or with group g) towards groups g + 3 and g + 2.
    template <int G>
    [[gnu::always_inline]] void Rounds() {
        __m128i ew;
        if constexpr (G == 0) {
            ew = _mm_add_epi32(e_, m_[0]);
        } else {
            ew = _mm_sha1nexte_epu32(previous_, m_[G % 4]);
        }
        previous_ = abcd_;
        if constexpr (G >= 3 && G <= 18) m_[(G + 1) % 4] = _mm_sha1msg2_epu32(m_[(G + 1) % 4], m_[G % 4]);
        abcd_ = _mm_sha1rnds4_epu32(abcd_, ew, G / 5);
        if constexpr (G >= 1 && G <= 16) m_[(G + 3) % 4] = _mm_sha1msg1_epu32(m_[(G + 3) % 4], m_[G % 4]);
        if constexpr (G >= 2 && G <= 17) m_[(G + 2) % 4] = _mm_xor_si128(m_[(G + 2) % 4], m_[G % 4]);
    }

    // E after the block: A of four rounds before the end, rotated, plus the
    // E the block started with.
    [[gnu::always_inline]] void End() {
        e_ = _mm_sha1nexte_epu32(previous_, eSaved_);
        abcd_ = _mm_add_epi32(abcd_, abcdSaved_);
    }

    void Store() const {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(state_), _mm_shuffle_epi32(abcd_, 0x1B));
        state_[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e_, 3));
    }

private:
    std::uint32_t* state_;
    __m128i abcd_;
    __m128i e_;         // E in the highest lane, before round 0 of the block
    __m128i previous_;  // {A, B, C, D} before the last four rounds
    __m128i m_[4];      // schedule words of groups g .. g + 3, by g % 4
    __m128i abcdSaved_, eSaved_;
};

// SHA-256 on N states fed the same blocks: one message schedule, N chains of
// rounds. sha256rnds2 performs two rounds on a state held as {A, B, E, F}
// and {C, D, G, H}; four rounds take two of them, the second fed the upper
// half of the message-plus-constant vector. Each round waits for the one
// before it; the chains of the other states fill the time between. The
// schedule runs four words at a time: sha256msg1 adds sigma0, palignr
// supplies W[t-7], and sha256msg2 adds sigma1.
template <std::size_t N>
class SHA256 {
public:
    static constexpr int kGroups = 16;

    explicit SHA256(std::uint32_t* const* states) : states_(states) {
        // From {A, B, C, D} and {E, F, G, H} (A in the lowest lane) to the
        // instruction's {A, B, E, F} and {C, D, G, H} (A in the highest
        // lane).
        for (std::size_t i = 0; i < N; ++i) {
            const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(states[i]));
            const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(states[i] + 4));
            const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
            const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
            abef_[i] = _mm_alignr_epi8(cdab, efgh, 8);
            cdgh_[i] = _mm_blend_epi16(efgh, cdab, 0xF0);
        }
    }

    [[gnu::always_inline]] void Begin(const std::uint8_t* block) {
        for (std::size_t i = 0; i < N; ++i) {
            abefSaved_[i] = abef_[i];
            cdghSaved_[i] = cdgh_[i];
        }
        // The big-endian bytes of each word in machine order.
        const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
        for (int i = 0; i < 4; ++i) {
            m_[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), swap);
        }
    }

    // Rounds 4g to 4g + 3 of every state, with the schedule words
    // W[4g .. 4g + 3] in m[g % 4]. On the way it finishes W[4g + 4 ..] (from
    // g = 3) and starts the word group that is due three groups later with
    // sha256msg1 (up to g = 12).
    template <int G>
    [[gnu::always_inline]] void Rounds() {
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants32 + 4 * G));
        __m128i wk = _mm_add_epi32(m_[G % 4], k);
        for (std::size_t i = 0; i < N; ++i) cdgh_[i] = _mm_sha256rnds2_epu32(cdgh_[i], abef_[i], wk);
        if constexpr (G >= 3 && G < 15) {
            __m128i& next = m_[(G + 1) % 4];
            next = _mm_add_epi32(next, _mm_alignr_epi8(m_[G % 4], m_[(G + 3) % 4], 4));
            next = _mm_sha256msg2_epu32(next, m_[G % 4]);
        }
        wk = _mm_shuffle_epi32(wk, 0x0E);
        for (std::size_t i = 0; i < N; ++i) abef_[i] = _mm_sha256rnds2_epu32(abef_[i], cdgh_[i], wk);
        if constexpr (G >= 1 && G < 13) m_[(G + 3) % 4] = _mm_sha256msg1_epu32(m_[(G + 3) % 4], m_[G % 4]);
    }

    [[gnu::always_inline]] void End() {
        for (std::size_t i = 0; i < N; ++i) {
            abef_[i] = _mm_add_epi32(abef_[i], abefSaved_[i]);
            cdgh_[i] = _mm_add_epi32(cdgh_[i], cdghSaved_[i]);
        }
    }

    void Store() const {
        for (std::size_t i = 0; i < N; ++i) {
            const __m128i feba = _mm_shuffle_epi32(abef_[i], 0x1B);
            const __m128i dchg = _mm_shuffle_epi32(cdgh_[i], 0xB1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(states_[i]), _mm_blend_epi16(feba, dchg, 0xF0));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(states_[i] + 4), _mm_alignr_epi8(dchg, feba, 8));
        }
    }

private:
    std::uint32_t* const* states_;
    __m128i abef_[N], cdgh_[N];
    __m128i abefSaved_[N], cdghSaved_[N];
    __m128i m_[4];  // schedule words of groups g .. g + 3, by g % 4
};

}  // namespace shani

}  // namespace

}  // namespace digest::engines
