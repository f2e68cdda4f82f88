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

// `O`: the vector operations on rows of four words of the function's width
// (O::Word); `message(block)` gives the words of each round of a block (see
// Rows::Rounds).
template <class O, class Message>
[[gnu::always_inline]] inline void CompressBLAKE2(typename O::Word* h, typename O::Word* t, const std::uint8_t* blocks,
                                                  std::size_t count, std::size_t increment, bool last,
                                                  const Message& message) {
    using W = typename O::Word;
    using F = BLAKE2Function<W>;
    using V = typename O::V;
    V h0 = O::LoadU(h), h1 = O::LoadU(h + 4);
    const V iv0 = O::LoadU(F::kIV), iv1 = O::LoadU(F::kIV + 4);
    const auto step = static_cast<W>(increment);
    const W flag = last ? ~W{0} : W{0};
    W t0 = t[0], t1 = t[1];
    for (; count > 0; --count, blocks += 16 * sizeof(W)) {
        t0 += step;
        t1 += t0 < step ? 1 : 0;
        // The counter and the flag straight into a register (a store of them
        // and a wider load would wait for the stores to reach the cache).
        V counter;
        if constexpr (sizeof(W) == 4) {
            counter = _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1), static_cast<int>(flag), 0);
        } else {
            counter = _mm256_setr_epi64x(static_cast<long long>(t0), static_cast<long long>(t1),
                                         static_cast<long long>(flag), 0);
        }
        V a = h0, b = h1, c = iv0, d = O::Xor(iv1, counter);
        Rows<O, F::kRotations>::Rounds(a, b, c, d, message(blocks), std::make_index_sequence<F::kRounds>{});
        h0 = O::Xor(h0, O::Xor(a, c));
        h1 = O::Xor(h1, O::Xor(b, d));
    }
    t[0] = t0;
    t[1] = t1;
    O::StoreU(h, h0);
    O::StoreU(h + 4, h1);
}

}  // namespace blake_rows

}  // namespace

}  // namespace digest::engines
