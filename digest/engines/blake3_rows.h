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

// `O`: the vector operations on rows of four 32-bit words; `words` gives
// each round's message words (see Rows::Rounds).
template <class O, class Message>
[[gnu::always_inline]] inline void CompressBLAKE3(const std::uint32_t* cv, std::uint64_t counter,
                                                  std::uint32_t blockLength, std::uint32_t flags, std::uint32_t* out,
                                                  const Message& words) {
    using V = typename O::V;
    const V cv0 = O::LoadU(cv), cv1 = O::LoadU(cv + 4);
    V a = cv0, b = cv1, c = O::LoadU(kBLAKE3IV);
    V d = _mm_setr_epi32(static_cast<int>(counter), static_cast<int>(counter >> 32), static_cast<int>(blockLength),
                         static_cast<int>(flags));
    Rows<O, kBLAKE3Rotations>::Rounds(a, b, c, d, words, std::make_index_sequence<kBLAKE3Rounds>{});
    O::StoreU(out, O::Xor(a, c));
    O::StoreU(out + 4, O::Xor(b, d));
    O::StoreU(out + 8, O::Xor(c, cv0));
    O::StoreU(out + 12, O::Xor(d, cv1));
}

}  // namespace blake_rows

}  // namespace

}  // namespace digest::engines
