// G, the mixing step of BLAKE2b, BLAKE2s and BLAKE3, and their rounds of
// eight G steps, on words or on vectors: four words a, b, c, d (the portable
// engines), of one lane each (the lanes engines: one message per lane) or a
// row each (the rows engines: one message, its four columns or diagonals in
// the lanes). Internal linkage, like everything the engine files share (see
// kernels.h).
//
// `O` gives Add, Xor and Ror (by a count known at compile time) on its type
// V (Scalar below for plain words); `R` the function's four rotation counts;
// `S` its schedule (S::kRows, S::kCount rows, round r taking row r % kCount).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace digest::engines {

namespace {

namespace blake_g {

// Plain words, for the portable engines.
template <class W>
struct Scalar {
    using V = W;
    static V Add(V x, V y) { return x + y; }
    static V Xor(V x, V y) { return x ^ y; }
    template <unsigned N>
    static V Ror(V x) {
        return std::rotr(x, static_cast<int>(N));
    }
};

// A vector as it stands: the compiler may not regroup a sum around it.
template <class V>
[[gnu::always_inline]] inline V Settled(V x) {
    if constexpr (!std::is_arithmetic_v<V>) asm("" : "+v"(x));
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

// A round on the sixteen state words v with the message words m, the
// inputs of its G steps from row Row of the schedule S (columns, then
// diagonals).
template <class O, const unsigned (&R)[4], class S, std::size_t Row, class V>
[[gnu::always_inline]] inline void Round(V (&v)[16], const V (&m)[16]) {
    constexpr const std::uint8_t(&s)[16] = S::kRows[Row];
    G<O, R>(v[0], v[4], v[8], v[12], m[s[0]], m[s[1]]);
    G<O, R>(v[1], v[5], v[9], v[13], m[s[2]], m[s[3]]);
    G<O, R>(v[2], v[6], v[10], v[14], m[s[4]], m[s[5]]);
    G<O, R>(v[3], v[7], v[11], v[15], m[s[6]], m[s[7]]);
    G<O, R>(v[0], v[5], v[10], v[15], m[s[8]], m[s[9]]);
    G<O, R>(v[1], v[6], v[11], v[12], m[s[10]], m[s[11]]);
    G<O, R>(v[2], v[7], v[8], v[13], m[s[12]], m[s[13]]);
    G<O, R>(v[3], v[4], v[9], v[14], m[s[14]], m[s[15]]);
}

// The rounds written out, so that every message word is known at compile
// time: round I takes row I % S::kCount.
template <class O, const unsigned (&R)[4], class S, class V, std::size_t... I>
[[gnu::always_inline]] inline void Rounds(V (&v)[16], const V (&m)[16], std::index_sequence<I...>) {
    (Round<O, R, S, I % S::kCount>(v, m), ...);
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
