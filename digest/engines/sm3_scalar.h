// The SM3 block compression (GB/T 32905, section 5.3) in general-purpose
// registers, fully unrolled: the one source of the portable engine and of
// the BMI2 one, which compiles it with -mbmi2 so that every rotation is one
// rorx that leaves its source intact. Internal linkage, like everything the
// engine files share (see kernels.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/sm3_constants.h"
#include "digest/engines/word_ops.h"

namespace digest::engines {

namespace {

namespace sm3_scalar {

// The value of a partial sum as it stands: the compiler may not regroup the
// additions around it. Not on 32-bit x86, whose few registers the compiler
// needs to itself.
inline std::uint32_t Settled(std::uint32_t x) {
#if defined(__x86_64__)
    asm("" : "+r"(x));
#endif
    return x;
}

inline std::uint32_t P0(std::uint32_t x) { return x ^ Rol(x, 9) ^ Rol(x, 17); }
inline std::uint32_t P1(std::uint32_t x) { return x ^ Rol(x, 15) ^ Rol(x, 23); }

// Expansion word K (16 to 67) into a ring of the last sixteen, over the word
// sixteen places back. Written out word by word: a loop over an array of all
// 68 would be vectorised two words at a time, each pair loaded across the
// halves of two earlier stores, which the processor cannot forward.
template <unsigned K>
[[gnu::always_inline]] inline void Expand(std::uint32_t* w) {
    if constexpr (K >= 16) {
        w[K % 16] = P1(w[K % 16] ^ w[(K - 9) % 16] ^ Rol(w[(K - 3) % 16], 15)) ^ Rol(w[(K - 13) % 16], 7) ^
                    w[(K - 6) % 16];
    }
}

// Round J with its message word W[J] and W'[J] = W[J] ^ W[J + 4]: TT1 goes
// into d (the next A) and P0(TT2) into h (the next E); B and F are rotated
// in place, and the words then change roles instead of places. The round is
// a chain from E to the next E: E comes last to SS1 (the constant already
// added to A's rotation), SS1 last to TT2 (the message word already added to
// h), then P0; Settled keeps the compiler from regrouping those sums. The
// chain from A is shorter. Rounds 16 and up use the majority and choice
// functions: the majority as (a & (b | c)) | (b & c), whose parts of b and c
// are ready a round early, and the choice as a sum of parts with no bit in
// common.
template <unsigned J>
[[gnu::always_inline]] inline void Round(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t& d,
                                         std::uint32_t e, std::uint32_t& f, std::uint32_t g, std::uint32_t& h,
                                         std::uint32_t wj, std::uint32_t wj4) {
    const std::uint32_t a12 = Rol(a, 12);
    const std::uint32_t ss1 = Rol(Settled(a12 + kSM3RoundConstants[J]) + e, 7);
    const std::uint32_t ss2 = ss1 ^ a12;
    std::uint32_t ff, gg;
    if constexpr (J < 16) {
        ff = a ^ b ^ c;
        gg = e ^ f ^ g;
    } else {
        ff = (a & (b | c)) | (b & c);
        gg = (e & f) + (~e & g);
    }
    const std::uint32_t tt1 = Settled(Settled(d + wj4) + ff) + ss2;
    const std::uint32_t tt2 = Settled(h + wj) + gg + ss1;
    b = Rol(b, 9);
    f = Rol(f, 19);
    d = tt1;
    h = P0(tt2);
}

// Round J on (A, B, C, D) and (E, F, G, H) each rotated right by J mod 4
// places.
template <unsigned J>
[[gnu::always_inline]] inline void RoundOf(std::uint32_t (&x)[4], std::uint32_t (&y)[4], std::uint32_t wj,
                                           std::uint32_t wj4) {
    Round<J>(x[(4 - J % 4) % 4], x[(5 - J % 4) % 4], x[(6 - J % 4) % 4], x[(7 - J % 4) % 4], y[(4 - J % 4) % 4],
             y[(5 - J % 4) % 4], y[(6 - J % 4) % 4], y[(7 - J % 4) % 4], wj, wj4);
}

// The rounds of a block, each first making W[J + 4] in the ring.
template <std::size_t... J>
[[gnu::always_inline]] inline void Rounds(std::uint32_t (&x)[4], std::uint32_t (&y)[4], std::uint32_t* w,
                                          std::index_sequence<J...>) {
    ((Expand<J + 4>(w), RoundOf<J>(x, y, w[J % 16], w[J % 16] ^ w[(J + 4) % 16])), ...);
}

// The chaining value is fed each block and then exclusive-ored with what it
// was before it.
inline void Compress(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t v[8];
    for (unsigned i = 0; i < 8; ++i) v[i] = state[i];
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t w[16];
        for (unsigned i = 0; i < 16; ++i) w[i] = LoadBig<std::uint32_t>(blocks + 4 * i);
        std::uint32_t x[4] = {v[0], v[1], v[2], v[3]}, y[4] = {v[4], v[5], v[6], v[7]};
        Rounds(x, y, w, std::make_index_sequence<64>{});
        for (unsigned i = 0; i < 4; ++i) {
            v[i] ^= x[i];
            v[4 + i] ^= y[i];
        }
    }
    for (unsigned i = 0; i < 8; ++i) state[i] = v[i];
}

}  // namespace sm3_scalar

}  // namespace

}  // namespace digest::engines
