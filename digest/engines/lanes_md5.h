// The MD5 steps (md5_steps.h) on vectors of message lanes, for the loop of
// lanes_driver.h: the same step order and rotations as the one-message
// engine, every operation on one word of each lane. F and G are one
// bit-by-bit choice each (G(b, c, d) = d ? b : c), H a three-way exclusive
// or, I = c ^ (b | ~d).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/md5_steps.h"

namespace digest::engines {

namespace {

namespace lanes {

struct MD5 {
    using Word = std::uint32_t;
    static constexpr std::size_t kWords = 4;
    static constexpr bool kBigEndian = false;

    // a = b + Rol(a + f(b, c, d) + X[k] + T[i], s), the terms that do not
    // depend on b first.
    template <class O, unsigned I, class V = typename O::V>
    [[gnu::always_inline]] static void Step(V& a, V b, V c, V d, const V* x) {
        using md5_steps::kT, md5_steps::kShift, md5_steps::MessageIndex;
        const V sum = O::Add(a, O::Add(x[MessageIndex(I)], O::Set(kT[I])));
        V f;
        if constexpr (I < 16) {
            f = O::Choose(b, c, d);
        } else if constexpr (I < 32) {
            f = O::Choose(d, b, c);
        } else if constexpr (I < 48) {
            f = O::Xor3(b, c, d);
        } else {
            f = O::XorOrNot(c, b, d);
        }
        a = O::Add(b, O::template Rol<kShift[I / 16][I % 4]>(O::Add(sum, f)));
    }

    // Step i works on (a, b, c, d) rotated right by i mod 4 places.
    template <class O, std::size_t... I, class V = typename O::V>
    [[gnu::always_inline]] static void Steps(V (&v)[4], const V* x, std::index_sequence<I...>) {
        (Step<O, I>(v[(4 - I % 4) % 4], v[(5 - I % 4) % 4], v[(6 - I % 4) % 4], v[(7 - I % 4) % 4], x), ...);
    }

    template <class O, class V = typename O::V>
    [[gnu::always_inline]] static void Block(V (&h)[4], const V (&x)[16]) {
        V v[4] = {h[0], h[1], h[2], h[3]};
        Steps<O>(v, x, std::make_index_sequence<64>{});
        for (std::size_t j = 0; j < 4; ++j) h[j] = O::Add(h[j], v[j]);
    }
};

}  // namespace lanes

}  // namespace

}  // namespace digest::engines
