// BLAKE3's compression of one block (the shape CompressBLAKE3) on the rows
// of blake_rows.h. Internal linkage, like everything the engine files share
// (see kernels.h).
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/blake3_constants.h"
#include "digest/engines/blake_rows.h"

namespace digest::engines {

namespace {

namespace blake_rows {

// `words` gives each round's message words (see Rows32::Rounds).
template <class R, class Message>
[[gnu::always_inline]] inline void CompressBLAKE3(const std::uint32_t* cv, std::uint64_t counter,
                                                  std::uint32_t blockLength, std::uint32_t flags, std::uint32_t* out,
                                                  const Message& words) {
    using V = __m128i;
    const V cv0 = _mm_loadu_si128(reinterpret_cast<const V*>(cv));
    const V cv1 = _mm_loadu_si128(reinterpret_cast<const V*>(cv + 4));
    V a = cv0, b = cv1, c = _mm_loadu_si128(reinterpret_cast<const V*>(kBLAKE3IV));
    V d = _mm_setr_epi32(static_cast<int>(counter), static_cast<int>(counter >> 32), static_cast<int>(blockLength),
                         static_cast<int>(flags));
    Rows32<R>::Rounds(a, b, c, d, words, std::make_index_sequence<kBLAKE3Rounds>{});
    _mm_storeu_si128(reinterpret_cast<V*>(out), _mm_xor_si128(a, c));
    _mm_storeu_si128(reinterpret_cast<V*>(out + 4), _mm_xor_si128(b, d));
    _mm_storeu_si128(reinterpret_cast<V*>(out + 8), _mm_xor_si128(c, cv0));
    _mm_storeu_si128(reinterpret_cast<V*>(out + 12), _mm_xor_si128(d, cv1));
}

}  // namespace blake_rows

}  // namespace

}  // namespace digest::engines
