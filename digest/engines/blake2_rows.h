// BLAKE2s and BLAKE2b block compression (the shape CompressBLAKE2) on the
// rows of blake_rows.h: the chaining value stays in two registers from block
// to block. Internal linkage, like everything the engine files share (see
// kernels.h).
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/blake2_constants.h"
#include "digest/engines/blake_rows.h"

namespace digest::engines {

namespace {

namespace blake_rows {

// `message(block)` gives the words of each round of a block (see
// Rows32::Rounds).
template <class R, class Message>
[[gnu::always_inline]] inline void CompressBLAKE2s(std::uint32_t* h, std::uint32_t* t, const std::uint8_t* blocks,
                                                   std::size_t count, std::size_t increment, bool last,
                                                   const Message& message) {
    using V = __m128i;
    V h0 = _mm_loadu_si128(reinterpret_cast<const V*>(h));
    V h1 = _mm_loadu_si128(reinterpret_cast<const V*>(h + 4));
    const V iv0 = _mm_loadu_si128(reinterpret_cast<const V*>(kBLAKE2sIV));
    const V iv1 = _mm_loadu_si128(reinterpret_cast<const V*>(kBLAKE2sIV + 4));
    const auto step = static_cast<std::uint32_t>(increment);
    std::uint32_t t0 = t[0], t1 = t[1];
    for (; count > 0; --count, blocks += kBLAKE2sBlock) {
        t0 += step;
        t1 += t0 < step ? 1 : 0;
        V a = h0, b = h1, c = iv0;
        V d = _mm_xor_si128(iv1, _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1), last ? -1 : 0, 0));
        Rows32<R>::Rounds(a, b, c, d, message(blocks), std::make_index_sequence<kBLAKE2sRounds>{});
        h0 = _mm_xor_si128(h0, _mm_xor_si128(a, c));
        h1 = _mm_xor_si128(h1, _mm_xor_si128(b, d));
    }
    t[0] = t0;
    t[1] = t1;
    _mm_storeu_si128(reinterpret_cast<V*>(h), h0);
    _mm_storeu_si128(reinterpret_cast<V*>(h + 4), h1);
}

template <class R, class Message>
[[gnu::always_inline]] inline void CompressBLAKE2b(std::uint64_t* h, std::uint64_t* t, const std::uint8_t* blocks,
                                                   std::size_t count, std::size_t increment, bool last,
                                                   const Message& message) {
    using V = __m256i;
    V h0 = _mm256_loadu_si256(reinterpret_cast<const V*>(h));
    V h1 = _mm256_loadu_si256(reinterpret_cast<const V*>(h + 4));
    const V iv0 = _mm256_loadu_si256(reinterpret_cast<const V*>(kBLAKE2bIV));
    const V iv1 = _mm256_loadu_si256(reinterpret_cast<const V*>(kBLAKE2bIV + 4));
    const std::uint64_t step = increment;
    std::uint64_t t0 = t[0], t1 = t[1];
    for (; count > 0; --count, blocks += kBLAKE2bBlock) {
        t0 += step;
        t1 += t0 < step ? 1 : 0;
        V a = h0, b = h1, c = iv0;
        V d = _mm256_xor_si256(iv1, _mm256_setr_epi64x(static_cast<long long>(t0), static_cast<long long>(t1),
                                                       last ? -1 : 0, 0));
        Rows64<R>::Rounds(a, b, c, d, message(blocks), std::make_index_sequence<kBLAKE2bRounds>{});
        h0 = _mm256_xor_si256(h0, _mm256_xor_si256(a, c));
        h1 = _mm256_xor_si256(h1, _mm256_xor_si256(b, d));
    }
    t[0] = t0;
    t[1] = t1;
    _mm256_storeu_si256(reinterpret_cast<V*>(h), h0);
    _mm256_storeu_si256(reinterpret_cast<V*>(h + 4), h1);
}

}  // namespace blake_rows

}  // namespace

}  // namespace digest::engines
