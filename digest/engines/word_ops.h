// Word helpers of the engines: rotations and loads of message words in a
// given byte order. Internal linkage, like everything the engine files
// share: each file gets its own copy, compiled with its own instruction-set
// flags (see kernels.h).
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>

namespace digest::engines {

namespace {

// Rotations by 0 to width - 1 places.
template <std::unsigned_integral T>
inline T Ror(T x, int n) {
    return n == 0 ? x : static_cast<T>((x >> n) | (x << (8 * sizeof(T) - n)));
}

template <std::unsigned_integral T>
inline T Rol(T x, int n) {
    return n == 0 ? x : static_cast<T>((x << n) | (x >> (8 * sizeof(T) - n)));
}

// A word from unaligned memory, least or most significant byte first.
template <std::unsigned_integral T>
inline T LoadLittle(const std::uint8_t* p) {
    T word;
    __builtin_memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(T) == 4) word = __builtin_bswap32(word);
        else word = __builtin_bswap64(word);
    }
    return word;
}

template <std::unsigned_integral T>
inline T LoadBig(const std::uint8_t* p) {
    T word;
    __builtin_memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
        if constexpr (sizeof(T) == 4) word = __builtin_bswap32(word);
        else word = __builtin_bswap64(word);
    }
    return word;
}

}  // namespace

}  // namespace digest::engines
