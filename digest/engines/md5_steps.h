// The MD5 steps of RFC 1321, section 3.4: the constants, the order of the
// message words and one step, shared by the MD5 engine and the engines that
// run MD5 beside other functions. Internal linkage, like everything the
// engine files share: each file gets its own copy, compiled with its own
// instruction-set flags (see kernels.h).
#pragma once

#include <cstdint>

#include "digest/engines/word_ops.h"

namespace digest::engines {

namespace {

namespace md5_steps {

// T[i] = floor(2^32 * |sin(i + 1)|).
constexpr std::uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotation amounts, four per round.
constexpr unsigned kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The message word used by step i.
constexpr unsigned MessageIndex(unsigned i) {
    switch (i / 16) {
        case 0: return i % 16;
        case 1: return (1 + 5 * i) % 16;
        case 2: return (5 + 3 * i) % 16;
        default: return (7 * i) % 16;
    }
}

// The rest of step I once `sum` holds a + X[k] + T[i]: a = b + Rol(sum +
// f(b, c, d), s). The terms that do not depend on b are added first, so that
// b, the result of the previous step, is needed as late as possible.
template <unsigned I>
inline void Finish(std::uint32_t& a, std::uint32_t sum, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    if constexpr (I < 16) {
        sum += ((c ^ d) & b) ^ d;  // F = (b & c) | (~b & d)
    } else if constexpr (I < 32) {
        sum += (c & ~d);  // G = (b & d) | (c & ~d); the two terms share no bit
        sum += (b & d);
    } else if constexpr (I < 48) {
        sum += b ^ c ^ d;  // H
    } else {
        sum += c ^ (b | ~d);  // I
    }
    a = b + Rol(sum, kShift[I / 16][I % 4]);
}

// One step: a = b + Rol(a + f(b, c, d) + X[k] + T[i], s).
template <unsigned I>
inline void Step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const std::uint32_t* x) {
    Finish<I>(a, a + x[MessageIndex(I)] + kT[I], b, c, d);
}

// Step i of a block on its working words {a, b, c, d}, with the block's
// sixteen little-endian message words at x. Step i works on (a, b, c, d)
// rotated right by i mod 4 places, so that the words change roles instead of
// places.
template <unsigned I>
inline void StepOf(std::uint32_t (&v)[4], const std::uint32_t* x) {
    Step<I>(v[(4 - I % 4) % 4], v[(5 - I % 4) % 4], v[(6 - I % 4) % 4], v[(7 - I % 4) % 4], x);
}

}  // namespace md5_steps

}  // namespace

}  // namespace digest::engines
