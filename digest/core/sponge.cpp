/*
 * Pads, absorbs and squeezes a sponge state without permuting it itself: each permutation goes
 * through the Absorber passed in, which gets the state's first word and blocks of `rate` bytes.
 */
#include "digest/core/sponge.h"

#include <algorithm>
#include <cstring>

#include "digest/bits.h"

namespace digest::sponge {

void Absorb(Lanes& lanes, const std::uint8_t* blocks, std::size_t count, std::size_t rate,
            Absorber absorb) noexcept {
    absorb(lanes[0].data(), blocks, count, rate);
}

void PadLast(std::uint8_t* block, const std::uint8_t* tail, std::size_t size, std::size_t rate,
             std::uint8_t padding) noexcept {
    if (size != 0) std::memcpy(block, tail, size);
    // Needs size < rate. With size = rate-1 the padding byte and 0x80 share the last byte: rate
    // 136 and size 135 set block[135] to padding | 0x80.
    std::memset(block + size, 0, rate - size);
    block[size] = padding;
    block[rate - 1] |= 0x80;
}

void AbsorbLast(Lanes& lanes, const std::uint8_t* tail, std::size_t size, std::size_t rate,
                std::uint8_t padding, Absorber absorb) noexcept {
    std::uint8_t block[kMaxRate];
    PadLast(block, tail, size, rate, padding);
    Absorb(lanes, block, 1, rate, absorb);
}

void Squeeze(Lanes& lanes, std::size_t rate, std::uint8_t* out, std::size_t size, Absorber absorb) noexcept {
    static constexpr std::uint8_t kNoBytes[1] = {};
    std::uint8_t bytes[sizeof(Lanes)];
    for (;;) {
        const std::size_t piece = std::min(size, rate);
        // Stores ceil(piece/8) words little-endian, word k coming from lanes[k/5][k%5]. With rate
        // 136 and size 200, it copies 136 bytes, permutes, then copies 64.
        for (std::size_t lane = 0; lane * 8 < piece; ++lane) {
            StoreWord<std::uint64_t, ByteOrder::Little>(bytes + 8 * lane, lanes[lane / 5][lane % 5]);
        }
        std::memcpy(out, bytes, piece);
        out += piece;
        size -= piece;
        if (size == 0) return;
        // A rate of 0 permutes without absorbing.
        absorb(lanes[0].data(), kNoBytes, 1, 0);
    }
}

}  // namespace digest::sponge
