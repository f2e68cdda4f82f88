// The SHA-1 steps (FIPS 180-4, section 6.1.2) on vectors of message lanes,
// for the loop of lanes_driver.h: the schedule made along the way in a ring
// of the last sixteen words, as in the one-message portable engine, every
// operation on one word of each lane.
#pragma once

#include <cstddef>
#include <cstdint>

#include "digest/engines/sha1_constants.h"

namespace digest::engines {

namespace {

namespace lanes {

struct SHA1 {
    using Word = std::uint32_t;
    static constexpr std::size_t kWords = 5;
    static constexpr bool kBigEndian = true;

    enum class F { kChoose, kParity, kMajority };

    // e += Rol(a, 5) + f(b, c, d) + K + W[t]; b = Rol(b, 30). Round t, with
    // its schedule word made first from t = 16 on, in the ring of the last
    // sixteen words at t mod 16 (t known here only at run time: the same
    // code serves every group of five rounds with the same function).
    template <class O, F Function, bool Expand, class V = typename O::V>
    [[gnu::always_inline]] static void Step(V a, V& b, V c, V d, V& e, V* w, std::size_t t) {
        const Word& k = kSHA1Constants[static_cast<std::size_t>(Function == F::kChoose ? 0 : t / 20)];
        if constexpr (Expand) {
            V& word = w[t % 16];
            word = O::template Rol<1>(O::Xor(O::Xor3(w[(t - 3) % 16], w[(t - 8) % 16], w[(t - 14) % 16]), word));
        }
        V f;
        if constexpr (Function == F::kChoose) {
            f = O::Choose(b, c, d);
        } else if constexpr (Function == F::kParity) {
            f = O::Xor3(b, c, d);
        } else {
            f = O::Majority(b, c, d);
        }
        // The terms that wait least on the last rounds first: e and the
        // word, then f, which waits on the round before; Rol(a, 5), which
        // waits on this round's a, last.
        const V early = O::Settled(O::Add(e, O::Add(w[t % 16], O::Set(k))));
        e = O::Add(O::Settled(O::Add(early, f)), O::template Rol<5>(a));
        b = O::template Rol<30>(b);
    }

    // Five rounds from round t, after which the words are back in their
    // places: step j works on (a, b, c, d, e) rotated right by j places.
    template <class O, F Function, bool Expand, class V = typename O::V>
    [[gnu::always_inline]] static void Five(V (&v)[5], V* w, std::size_t t) {
        Step<O, Function, Expand>(v[0], v[1], v[2], v[3], v[4], w, t);
        Step<O, Function, Expand>(v[4], v[0], v[1], v[2], v[3], w, t + 1);
        Step<O, Function, Expand>(v[3], v[4], v[0], v[1], v[2], w, t + 2);
        Step<O, Function, Expand>(v[2], v[3], v[4], v[0], v[1], w, t + 3);
        Step<O, Function, Expand>(v[1], v[2], v[3], v[4], v[0], w, t + 4);
    }

    // Twenty rounds of one function from round t (20, 40 or 60), four
    // times the same five.
    template <class O, F Function, class V = typename O::V>
    [[gnu::always_inline]] static void Twenty(V (&v)[5], V* w, std::size_t t) {
        for (std::size_t end = t + 20; t < end; t += 5) Five<O, Function, true>(v, w, t);
    }

    // The rounds of a block in loops of five: the code stays small enough
    // for the processor's cache of decoded instructions, where a block
    // unrolled whole is decoded again every time.
    template <class O, class V = typename O::V>
    [[gnu::always_inline]] static void Block(V (&h)[5], V (&w)[16]) {
        V v[5] = {h[0], h[1], h[2], h[3], h[4]};
        for (std::size_t t = 0; t < 15; t += 5) Five<O, F::kChoose, false>(v, w, t);
        Step<O, F::kChoose, false>(v[0], v[1], v[2], v[3], v[4], w, 15);
        Step<O, F::kChoose, true>(v[4], v[0], v[1], v[2], v[3], w, 16);
        Step<O, F::kChoose, true>(v[3], v[4], v[0], v[1], v[2], w, 17);
        Step<O, F::kChoose, true>(v[2], v[3], v[4], v[0], v[1], w, 18);
        Step<O, F::kChoose, true>(v[1], v[2], v[3], v[4], v[0], w, 19);
        Twenty<O, F::kParity>(v, w, 20);
        Twenty<O, F::kMajority>(v, w, 40);
        Twenty<O, F::kParity>(v, w, 60);
        for (std::size_t j = 0; j < 5; ++j) h[j] = O::Add(h[j], v[j]);
    }
};

}  // namespace lanes

}  // namespace

}  // namespace digest::engines
