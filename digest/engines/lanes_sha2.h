// The SHA-2 rounds (FIPS 180-4, sections 6.2.2 and 6.4.2) on vectors of
// message lanes, for the loop of lanes_driver.h: one round template for
// 32-bit words (SHA-224 and SHA-256) and 64-bit words (the SHA-512 sizes),
// the schedule made along the way in a ring of the last sixteen words, as in
// the one-message portable engine, every operation on one word of each lane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/sha2_constants.h"

namespace digest::engines {

namespace {

namespace lanes {

template <class W>
struct SHA2Words;

template <>
struct SHA2Words<std::uint32_t> {
    static constexpr const std::uint32_t* kK = kRoundConstants32;
    static constexpr std::size_t kRounds = 64;
    static constexpr const SHA2Rotations& kRotations = kRotations32;
};

template <>
struct SHA2Words<std::uint64_t> {
    static constexpr const std::uint64_t* kK = kRoundConstants64;
    static constexpr std::size_t kRounds = 80;
    static constexpr const SHA2Rotations& kRotations = kRotations64;
};

template <class W>
struct SHA2 {
    using Word = W;
    static constexpr std::size_t kWords = 8;
    static constexpr bool kBigEndian = true;
    using P = SHA2Words<W>;
    static constexpr const SHA2Rotations& R = P::kRotations;

    template <class O, class V = typename O::V>
    [[gnu::always_inline]] static V Sum0(V x) {
        return O::Xor3(O::template Ror<R.sum0[0]>(x), O::template Ror<R.sum0[1]>(x), O::template Ror<R.sum0[2]>(x));
    }
    template <class O, class V = typename O::V>
    [[gnu::always_inline]] static V Sum1(V x) {
        return O::Xor3(O::template Ror<R.sum1[0]>(x), O::template Ror<R.sum1[1]>(x), O::template Ror<R.sum1[2]>(x));
    }
    template <class O, class V = typename O::V>
    [[gnu::always_inline]] static V Sig0(V x) {
        return O::Xor3(O::template Ror<R.sig0[0]>(x), O::template Ror<R.sig0[1]>(x), O::template Shr<R.sig0[2]>(x));
    }
    template <class O, class V = typename O::V>
    [[gnu::always_inline]] static V Sig1(V x) {
        return O::Xor3(O::template Ror<R.sig1[0]>(x), O::template Ror<R.sig1[1]>(x), O::template Shr<R.sig1[2]>(x));
    }

    // Schedule word I (16 and up) into the ring of the last sixteen, over the
    // word sixteen places back.
    template <class O, unsigned I, class V = typename O::V>
    [[gnu::always_inline]] static void Expand(V* w) {
        if constexpr (I >= 16) {
            w[I % 16] = O::Add(O::Add(w[I % 16], Sig0<O>(w[(I - 15) % 16])),
                               O::Add(w[(I - 7) % 16], Sig1<O>(w[(I - 2) % 16])));
        }
    }

    // One round: T1 goes into d (the next e) and T1 + T2 into h (the next
    // a); the words then change roles instead of places. The sums are
    // grouped so that the terms known early (h, W + K) are added first,
    // then Ch, and Sigma1, the longest way from e, last. Settled keeps the
    // compiler from regrouping them. Without three-input instructions
    // Majority(a, b, c) is Choose(a ^ b, c, b) = ((b ^ c) & (a ^ b)) ^ b,
    // and this round's a ^ b is the next round's b ^ c (`bc`): three
    // operations instead of four.
    template <class O, unsigned I, class V = typename O::V>
    [[gnu::always_inline]] static void Round(V a, V b, V c, V& d, V e, V f, V g, V& h, const V* w, const W* k,
                                             V& bc) {
        const V hk = O::Settled(O::Add(h, O::Add(w[I % 16], O::Set(k[I % 16]))));
        const V ch = O::Choose(e, f, g), sum1 = Sum1<O>(e);
        const V t1 = O::Add(O::Settled(O::Add(hk, ch)), sum1);
        d = O::Add(d, t1);
        V majority;
        if constexpr (O::kThreeInput) {
            majority = O::Majority(a, b, c);
        } else {
            const V ab = O::Xor(a, b);
            majority = O::Xor(O::And(bc, ab), b);
            bc = ab;
        }
        h = O::Add(t1, O::Settled(O::Add(Sum0<O>(a), majority)));
    }

    // Sixteen rounds from round I0 (0 or 16: the code of rounds 16 to 31
    // serves every later group of sixteen, whose constants start at k).
    // Round t works on (a, ..., h) rotated right by t mod 8 places.
    template <class O, std::size_t I0, std::size_t... I, class V = typename O::V>
    [[gnu::always_inline]] static void Rounds(V (&v)[8], V* w, const W* k, V& bc, std::index_sequence<I...>) {
        ((Expand<O, I0 + I>(w), Round<O, I0 + I>(v[(8 - I % 8) % 8], v[(9 - I % 8) % 8], v[(10 - I % 8) % 8],
                                                 v[(11 - I % 8) % 8], v[(12 - I % 8) % 8], v[(13 - I % 8) % 8],
                                                 v[(14 - I % 8) % 8], v[(15 - I % 8) % 8], w, k, bc)),
         ...);
    }

    // The first sixteen rounds, then one loop over the groups of sixteen
    // that make their schedule words: the code of a block stays small
    // enough for the processor's cache of decoded instructions, where a
    // block unrolled whole is decoded again every time.
    template <class O, class V = typename O::V>
    [[gnu::always_inline]] static void Block(V (&h)[8], V (&w)[16]) {
        V v[8] = {h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7]};
        V bc = O::Xor(v[1], v[2]);
        Rounds<O, 0>(v, w, P::kK, bc, std::make_index_sequence<16>{});
        for (std::size_t group = 1; group < P::kRounds / 16; ++group) {
            Rounds<O, 16>(v, w, P::kK + 16 * group, bc, std::make_index_sequence<16>{});
        }
        for (std::size_t j = 0; j < 8; ++j) h[j] = O::Add(h[j], v[j]);
    }
};

}  // namespace lanes

}  // namespace

}  // namespace digest::engines
