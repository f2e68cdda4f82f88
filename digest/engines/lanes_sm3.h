// The SM3 rounds (GB/T 32905, section 5.3) on vectors of message lanes, for
// the loop of lanes_driver.h: every operation on one word of each lane, the
// expansion made along the way in a ring of sixteen words. Round j needs W[j]
// and W[j + 4], so it makes W[j + 4] first, over words at most thirteen
// places back, all still in the ring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/sm3_constants.h"

namespace digest::engines {

namespace {

namespace lanes {

struct SM3 {
    using Word = std::uint32_t;
    static constexpr std::size_t kWords = 8;
    static constexpr bool kBigEndian = true;

    template <class O, class V = typename O::V>
    [[gnu::always_inline]] static V P0(V x) {
        return O::Xor3(x, O::template Rol<9>(x), O::template Rol<17>(x));
    }
    template <class O, class V = typename O::V>
    [[gnu::always_inline]] static V P1(V x) {
        return O::Xor3(x, O::template Rol<15>(x), O::template Rol<23>(x));
    }

    // Expansion word K (16 and up) into the ring, over the word sixteen
    // places back.
    template <class O, unsigned K, class V = typename O::V>
    [[gnu::always_inline]] static void Expand(V* w) {
        if constexpr (K >= 16 && K < 68) {
            const V x = O::Xor3(w[K % 16], w[(K - 9) % 16], O::template Rol<15>(w[(K - 3) % 16]));
            w[K % 16] = O::Xor3(P1<O>(x), O::template Rol<7>(w[(K - 13) % 16]), w[(K - 6) % 16]);
        }
    }

    // Round J: TT1 into d (the next A), P0(TT2) into h (the next E), B and F
    // rotated in place; the words then change roles instead of places. The
    // sums are grouped so that what is known early (the message words, the
    // constant, d and h) is added first and SS1 last.
    template <class O, unsigned J, class V = typename O::V>
    [[gnu::always_inline]] static void Round(V a, V& b, V c, V& d, V e, V& f, V g, V& h, V* w,
                                             const std::uint32_t* k) {
        Expand<O, J + 4>(w);
        const V a12 = O::template Rol<12>(a);
        const V ss1 = O::template Rol<7>(O::Add(O::Add(a12, e), O::Set(k[J % 16])));
        const V ss2 = O::Xor(ss1, a12);
        V ff, gg;
        if constexpr (J < 16) {
            ff = O::Xor3(a, b, c);
            gg = O::Xor3(e, f, g);
        } else {
            ff = O::Majority(a, b, c);
            gg = O::Choose(e, f, g);
        }
        const V wj = w[J % 16];
        const V tt1 = O::Add(O::Settled(O::Add(O::Add(d, O::Xor(wj, w[(J + 4) % 16])), ff)), ss2);
        const V tt2 = O::Add(O::Settled(O::Add(O::Add(h, wj), gg)), ss1);
        b = O::template Rol<9>(b);
        f = O::template Rol<19>(f);
        d = tt1;
        h = P0<O>(tt2);
    }

    // Sixteen rounds from round J0 (0 or 16: the code of rounds 16 to 31
    // serves every later group of sixteen, whose constants start at k).
    // Round j works on (A, B, C, D) and (E, F, G, H) each rotated right by j
    // mod 4 places.
    template <class O, std::size_t J0, std::size_t... J, class V = typename O::V>
    [[gnu::always_inline]] static void Rounds(V (&x)[4], V (&y)[4], V* w, const std::uint32_t* k,
                                              std::index_sequence<J...>) {
        (Round<O, J0 + J>(x[(4 - J % 4) % 4], x[(5 - J % 4) % 4], x[(6 - J % 4) % 4], x[(7 - J % 4) % 4],
                          y[(4 - J % 4) % 4], y[(5 - J % 4) % 4], y[(6 - J % 4) % 4], y[(7 - J % 4) % 4], w,
                          k),
         ...);
    }

    template <class O, class V = typename O::V>
    [[gnu::always_inline]] static void Block(V (&h)[8], V (&w)[16]) {
        V x[4] = {h[0], h[1], h[2], h[3]}, y[4] = {h[4], h[5], h[6], h[7]};
        Rounds<O, 0>(x, y, w, kSM3RoundConstants.data(), std::make_index_sequence<16>{});
        for (std::size_t group = 1; group < 4; ++group) {
            Rounds<O, 16>(x, y, w, kSM3RoundConstants.data() + 16 * group, std::make_index_sequence<16>{});
        }
        for (std::size_t j = 0; j < 4; ++j) {
            h[j] = O::Xor(h[j], x[j]);
            h[4 + j] = O::Xor(h[4 + j], y[j]);
        }
    }
};

}  // namespace lanes

}  // namespace

}  // namespace digest::engines
