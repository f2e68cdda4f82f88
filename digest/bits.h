// Bit helpers shared by every digest unit: rotations, byte-order swaps and
// loads/stores of words in a fixed byte order.
#pragma once

#include "digest/cxx20.h"

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>

namespace digest {

// Rotations of a 32- or 64-bit word. The count is taken modulo the word
// width, and a count of 0 returns the value unchanged, so a shift by the full
// width never happens.
template <class W>
    requires std::same_as<W, std::uint32_t> || std::same_as<W, std::uint64_t>
constexpr W ROL(W value, unsigned count) noexcept {
    return std::rotl(value, static_cast<int>(count % (sizeof(W) * 8)));
}

template <class W>
    requires std::same_as<W, std::uint32_t> || std::same_as<W, std::uint64_t>
constexpr W ROR(W value, unsigned count) noexcept {
    return std::rotr(value, static_cast<int>(count % (sizeof(W) * 8)));
}

// Reverse the byte order of a word.
constexpr std::uint32_t EndianSwap(std::uint32_t value) noexcept {
    return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) |
           ((value & 0x00FF0000u) >> 8) | ((value & 0xFF000000u) >> 24);
}

// Each 32-bit half swapped, then the halves exchanged.
constexpr std::uint64_t EndianSwap(std::uint64_t value) noexcept {
    return (std::uint64_t{EndianSwap(static_cast<std::uint32_t>(value))} << 32) |
           EndianSwap(static_cast<std::uint32_t>(value >> 32));
}

// The byte order of the words of a message block or a digest.
enum class ByteOrder { Little, Big };

// Load and store a word from unaligned memory in a given byte order.
template <class W, ByteOrder Order>
inline W LoadWord(const void* p) noexcept {
    W value;
    std::memcpy(&value, p, sizeof value);
    if constexpr ((Order == ByteOrder::Big) == (std::endian::native == std::endian::little)) {
        value = EndianSwap(value);
    }
    return value;
}

template <class W, ByteOrder Order>
inline void StoreWord(void* p, W value) noexcept {
    if constexpr ((Order == ByteOrder::Big) == (std::endian::native == std::endian::little)) {
        value = EndianSwap(value);
    }
    std::memcpy(p, &value, sizeof value);
}

}  // namespace digest
