// Memory of the digest units: heap records and read pieces whose allocation
// failure becomes EOutOfMemory, and the buffer that gathers bytes into whole
// blocks, shared by the Merkle-Damgard units, the sponge and BLAKE2 and
// BLAKE3.
#pragma once

#include "digest/cxx20.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "digest/errors.h"

namespace digest::core {

// A zero-filled record on the heap.
template <class R>
std::unique_ptr<R> AllocateRecord() {
    std::unique_ptr<R> record(new (std::nothrow) R{});
    if (!record) throw EOutOfMemory();
    return record;
}

// A read buffer of a stream loop.
inline std::unique_ptr<std::uint8_t[]> AllocatePiece(std::size_t size) {
    std::unique_ptr<std::uint8_t[]> piece(new (std::nothrow) std::uint8_t[size]);
    if (!piece) throw EOutOfMemory();
    return piece;
}

// Feeds bytes to `consume(blocks, count)` in whole blocks of `blockSize`
// through a buffer that holds an incomplete block between calls: a buffered
// block is completed first, then whole blocks go straight from `data`, and the
// rest is kept in the buffer.
template <class Consume>
void FeedBlocks(std::uint8_t* buffer, std::uint32_t& buffered, std::size_t blockSize,
                const void* data, std::size_t size, Consume&& consume) {
    if (size == 0) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (buffered > 0) {
        const std::size_t room = blockSize - buffered;
        if (size < room) {
            std::memcpy(buffer + buffered, bytes, size);
            buffered += static_cast<std::uint32_t>(size);
            return;
        }
        std::memcpy(buffer + buffered, bytes, room);
        consume(buffer, 1);
        buffered = 0;
        bytes += room;
        size -= room;
    }
    const std::size_t whole = size - size % blockSize;
    if (whole != 0) consume(bytes, whole / blockSize);
    if (size != whole) std::memcpy(buffer, bytes + whole, size - whole);
    buffered = static_cast<std::uint32_t>(size - whole);
}

// As FeedBlocks, for a function that compresses a message's last block
// differently (BLAKE2, BLAKE3's chunks): that block cannot be compressed
// before the message is known to go on, so once any byte came the buffer
// keeps 1 to `blockSize` bytes, the last block so far, and only the blocks
// before it go to `consume`.
template <class Consume>
void FeedBlocksHoldingLast(std::uint8_t* buffer, std::uint32_t& buffered, std::size_t blockSize,
                           const void* data, std::size_t size, Consume&& consume) {
    if (size == 0) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (buffered > 0) {
        const std::size_t room = blockSize - buffered;
        if (size <= room) {
            std::memcpy(buffer + buffered, bytes, size);
            buffered += static_cast<std::uint32_t>(size);
            return;
        }
        std::memcpy(buffer + buffered, bytes, room);
        consume(buffer, 1);
        bytes += room;
        size -= room;
    }
    const std::size_t whole = (size - 1) / blockSize * blockSize;
    if (whole != 0) consume(bytes, whole / blockSize);
    std::memcpy(buffer, bytes + whole, size - whole);
    buffered = static_cast<std::uint32_t>(size - whole);
}

}  // namespace digest::core
