// The scalar rounds of SHA-1 and SHA-256 in the engines for x86 extensions
// with BMI1/BMI2 (rorx, andn), in general-purpose registers, one round a
// call, the message word plus round constant given. Internal linkage, like
// everything those files share: each engine file gets its own copy, compiled
// with its own instruction-set flags (see kernels.h).
#pragma once

#include <concepts>
#include <cstdint>

#include "digest/engines/word_ops.h"

namespace digest::engines {

namespace {

// The value of a partial sum as it stands: the compiler may not regroup the
// additions around it, which keeps the order chosen for a round's dependency
// chains (compilers otherwise reassociate integer sums freely). Not on 32-bit
// x86, whose few registers the compiler needs to itself.
template <std::unsigned_integral T>
inline T Settled(T x) {
#if defined(__x86_64__)
    asm("" : "+r"(x));
#endif
    return x;
}

// SHA-1 round T: e += rol5(a) + f(b, c, d) + K + W[t]; b = rol30(b); the
// words then change roles instead of places. The chain from round to round
// runs through a: the next a is this e plus rol5(a), added last, so that rorx
// and one addition separate two rounds; b, the a of the round before, enters
// through f two operations earlier. The functions are written as sums of
// parts with no bit in common, which the additions take one at a time:
// Ch = (b & c) + (~b & d) (andn), Maj = (c & d) + (b & (c ^ d)).
template <int T>
[[gnu::always_inline]] inline void SHA1Round(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t d,
                                             std::uint32_t& e, std::uint32_t wk) {
    const std::uint32_t x = e + wk;
    std::uint32_t partial;
    if constexpr (T < 20) {
        partial = Settled(Settled(x + (b & c)) + (~b & d));
    } else if constexpr (T < 40 || T >= 60) {
        partial = Settled(x + (b ^ Settled(c ^ d)));
    } else {
        partial = Settled(Settled(x + (c & d)) + (b & (c ^ d)));
    }
    e = partial + Rol(a, 5);
    b = Rol(b, 30);
}

// One SHA-256 round; T1 goes into d (the next e) and T1 + T2 into h (the
// next a), and the words change roles instead of places. Both chains that
// carry from round to round are four operations long:
// - next e = ((d + h + W[t] + K[t]) + (e & f) + (~e & g)) + Sigma1(e), Sigma1
//   added last; (e & f) + (~e & g) is Ch(e, f, g), the two having no bit in
//   common, and andn makes the second in one instruction;
// - next a = next e - d + T2, as (next e + ((b & c) - d + (a & (b ^ c)))) +
//   Sigma0(a), Sigma0 added last; (b & c) + (a & (b ^ c)) is Maj(a, b, c)
//   (again no bit in common), and b & c, b ^ c are ready a round early.
// Nothing but the eight words lives from one round to the next.
[[gnu::always_inline]] inline void SHA256Round(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t& d,
                                               std::uint32_t e, std::uint32_t f, std::uint32_t g, std::uint32_t& h,
                                               std::uint32_t wk) {
    const std::uint32_t hk = h + wk;
    const std::uint32_t sigma1 = Ror(e, 6) ^ Ror(e, 11) ^ Ror(e, 25);
    const std::uint32_t nextE = Settled(Settled(Settled(d + hk) + (e & f)) + (~e & g)) + sigma1;
    const std::uint32_t sigma0 = Ror(a, 2) ^ Ror(a, 13) ^ Ror(a, 22);
    h = Settled(nextE + Settled(((b & c) - d) + (a & (b ^ c)))) + sigma0;
    d = nextE;
}

}  // namespace

}  // namespace digest::engines
