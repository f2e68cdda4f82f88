// The SHA-1 steps (FIPS 180-4, section 6.1.2) on vectors of message lanes,
// for the loop of lanes_driver.h: the schedule made along the way in a ring
// of the last sixteen words, as in the one-message portable engine, every
// operation on one word of each lane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/sha1_constants.h"

namespace digest::engines {

namespace {

namespace lanes {

struct SHA1 {
    using Word = std::uint32_t;
    static constexpr std::size_t kWords = 5;
    static constexpr bool kBigEndian = true;

    // e += Rol(a, 5) + f(b, c, d) + K + W[t]; b = Rol(b, 30).
    template <class O, unsigned I, class V = typename O::V>
    [[gnu::always_inline]] static void Step(V a, V& b, V c, V d, V& e, V* w) {
        if constexpr (I >= 16) {
            w[I % 16] = O::template Rol<1>(
                O::Xor(O::Xor3(w[(I - 3) % 16], w[(I - 8) % 16], w[(I - 14) % 16]), w[I % 16]));
        }
        V f;
        if constexpr (I < 20) {
            f = O::Choose(b, c, d);
        } else if constexpr (I < 40 || I >= 60) {
            f = O::Xor3(b, c, d);
        } else {
            f = O::Majority(b, c, d);
        }
        const V wk = O::Add(w[I % 16], O::Set(kSHA1Constants[I / 20]));
        e = O::Add(O::Add(e, wk), O::Add(f, O::template Rol<5>(a)));
        b = O::template Rol<30>(b);
    }

    // Step t works on (a, b, c, d, e) rotated right by t mod 5 places.
    template <class O, std::size_t... I, class V = typename O::V>
    [[gnu::always_inline]] static void Steps(V (&v)[5], V* w, std::index_sequence<I...>) {
        (Step<O, I>(v[(5 - I % 5) % 5], v[(6 - I % 5) % 5], v[(7 - I % 5) % 5], v[(8 - I % 5) % 5],
                    v[(9 - I % 5) % 5], w),
         ...);
    }

    template <class O, class V = typename O::V>
    [[gnu::always_inline]] static void Block(V (&h)[5], V (&w)[16]) {
        V v[5] = {h[0], h[1], h[2], h[3], h[4]};
        Steps<O>(v, w, std::make_index_sequence<80>{});
        for (std::size_t j = 0; j < 5; ++j) h[j] = O::Add(h[j], v[j]);
    }
};

}  // namespace lanes

}  // namespace

}  // namespace digest::engines
