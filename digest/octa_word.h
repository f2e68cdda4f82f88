// TOctaWord: an unsigned 128-bit integer, used for message lengths in bits.
#pragma once

#include "digest/cxx20.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace digest {

// Two unsigned 64-bit halves, the low half first; arithmetic wraps at 2^128.
struct TOctaWord {
    std::uint64_t Low = 0;
    std::uint64_t High = 0;

    // The bit count of `bytes` bytes: the count shifted left by three across
    // both halves, so the high half receives its top three bits.
    static constexpr TOctaWord OfBytes(std::uint64_t bytes) noexcept {
        return {bytes << 3, bytes >> 61};
    }

    constexpr TOctaWord& operator+=(TOctaWord other) noexcept {
        Low += other.Low;
        High += other.High + (Low < other.Low ? 1 : 0);
        return *this;
    }
    friend constexpr TOctaWord operator+(TOctaWord a, TOctaWord b) noexcept { return a += b; }
    friend constexpr bool operator==(TOctaWord, TOctaWord) = default;

    // The 16 bytes, most significant first.
    constexpr std::array<std::uint8_t, 16> BigEndianBytes() const noexcept {
        std::array<std::uint8_t, 16> bytes{};
        for (std::size_t i = 0; i < 8; ++i) {
            bytes[i] = static_cast<std::uint8_t>(High >> (56 - 8 * i));
            bytes[8 + i] = static_cast<std::uint8_t>(Low >> (56 - 8 * i));
        }
        return bytes;
    }
};
using POctaWord = TOctaWord*;

}  // namespace digest
