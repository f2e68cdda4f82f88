// The MD5 steps (md5_steps.h) on vectors of message lanes, for the loop of
// lanes_driver.h: the same step order and rotations as the one-message
// engine, every operation on one word of each lane. F and G are one
// bit-by-bit choice each (G(b, c, d) = d ? b : c), H a three-way exclusive
// or, I = c ^ (b | ~d).
#pragma once

#include <cstddef>
#include <cstdint>

#include "digest/engines/md5_steps.h"

namespace digest::engines {

namespace {

namespace lanes {

struct MD5 {
    using Word = std::uint32_t;
    static constexpr std::size_t kWords = 4;
    static constexpr bool kBigEndian = false;

    // a = b + Rol(a + f(b, c, d) + X[k] + T[i], s), the terms that do not
    // depend on b first (Settled keeps the compiler from regrouping them).
    // Step i of round R (0 to 3, the function), with the step's place in its
    // group of four, P, fixing the rotation; i itself is known only at run
    // time, so that one group's code serves the four groups of a round.
    template <class O, unsigned R, unsigned P, class V = typename O::V>
    [[gnu::always_inline]] static void Step(V& a, V b, V c, V d, const V* x, std::size_t i) {
        using md5_steps::kT, md5_steps::kShift;
        std::size_t k;
        if constexpr (R == 0) {
            k = i % 16;
        } else if constexpr (R == 1) {
            k = (1 + 5 * i) % 16;
        } else if constexpr (R == 2) {
            k = (5 + 3 * i) % 16;
        } else {
            k = (7 * i) % 16;
        }
        const V sum = O::Settled(O::Add(a, O::Add(x[k], O::Set(kT[i]))));
        V f;
        if constexpr (R == 0) {
            f = O::Choose(b, c, d);
        } else if constexpr (R == 1) {
            f = O::Choose(d, b, c);
        } else if constexpr (R == 2) {
            f = O::Xor3(b, c, d);
        } else {
            f = O::XorOrNot(c, b, d);
        }
        a = O::Add(b, O::template Rol<kShift[R][P]>(O::Add(sum, f)));
    }

    // The sixteen steps of round R, four times the same four, after which
    // the words are back in their places: step P works on (a, b, c, d)
    // rotated right by P places.
    template <class O, unsigned R, class V = typename O::V>
    [[gnu::always_inline]] static void Round(V (&v)[4], const V* x) {
        for (std::size_t i = 16 * R; i < 16 * R + 16; i += 4) {
            Step<O, R, 0>(v[0], v[1], v[2], v[3], x, i);
            Step<O, R, 1>(v[3], v[0], v[1], v[2], x, i + 1);
            Step<O, R, 2>(v[2], v[3], v[0], v[1], x, i + 2);
            Step<O, R, 3>(v[1], v[2], v[3], v[0], x, i + 3);
        }
    }

    // A block in loops of four steps: the code stays small enough for the
    // processor's cache of decoded instructions, where a block unrolled
    // whole is decoded again every time.
    template <class O, class V = typename O::V>
    [[gnu::always_inline]] static void Block(V (&h)[4], const V (&x)[16]) {
        V v[4] = {h[0], h[1], h[2], h[3]};
        Round<O, 0>(v, x);
        Round<O, 1>(v, x);
        Round<O, 2>(v, x);
        Round<O, 3>(v, x);
        for (std::size_t j = 0; j < 4; ++j) h[j] = O::Add(h[j], v[j]);
    }
};

}  // namespace lanes

}  // namespace

}  // namespace digest::engines
