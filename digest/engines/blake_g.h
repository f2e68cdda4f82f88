// G, the mixing step of BLAKE2b, BLAKE2s and BLAKE3, on vectors: four words
// a, b, c, d of one lane each (the lanes engines: one message per lane) or a
// row each (the rows engines: one message, its four columns or diagonals in
// the lanes). Internal linkage, like everything the engine files share (see
// kernels.h).
//
// `O` gives Add, Xor and Ror (by a count known at compile time) on its
// vector type; `R` the function's four rotation counts.
#pragma once

#include <cstddef>

namespace digest::engines {

namespace {

namespace blake_g {

// The value as it stands: the compiler may not regroup a sum around it.
template <class V>
[[gnu::always_inline]] inline V Settled(V x) {
    asm("" : "+v"(x));
    return x;
}

// Half of G, with the message word m and the rotations R1 and R2. The word
// is added to a before b is: b is the last value of the step before, so a
// chain of one message at a time waits one addition less.
template <class O, unsigned R1, unsigned R2, class V>
[[gnu::always_inline]] inline void Half(V& a, V& b, V& c, V& d, const V& m) {
    a = O::Add(Settled(O::Add(a, m)), b);
    d = O::template Ror<R1>(O::Xor(d, a));
    c = O::Add(c, d);
    b = O::template Ror<R2>(O::Xor(b, c));
}

template <class O, const unsigned (&R)[4], class V>
[[gnu::always_inline]] inline void G(V& a, V& b, V& c, V& d, const V& x, const V& y) {
    Half<O, R[0], R[1]>(a, b, c, d, x);
    Half<O, R[2], R[3]>(a, b, c, d, y);
}

// Calls batch.template operator()<K>(first, n) for consecutive batches of
// `total` items: as many of the widest kernel's width (K::kWidth) as fit,
// then of the next, the narrowest taking the rest, its last batch short.
template <class Wide, class... Narrower, class Batch>
[[gnu::always_inline]] inline void Batches(std::size_t total, Batch&& batch, std::size_t first = 0) {
    if constexpr (sizeof...(Narrower) == 0) {
        for (; first < total; first += Wide::kWidth) {
            batch.template operator()<Wide>(first, total - first < Wide::kWidth ? total - first : Wide::kWidth);
        }
    } else {
        for (; total - first >= Wide::kWidth; first += Wide::kWidth) batch.template operator()<Wide>(first, Wide::kWidth);
        Batches<Narrower...>(total, batch, first);
    }
}

}  // namespace blake_g

}  // namespace

}  // namespace digest::engines
