// The one loop that reads a stream for a digest, shared by the
// Merkle-Damgard units and the sponge.
#pragma once

#include "digest/cxx20.h"

#include <cstddef>
#include <cstdint>

#include "digest/core/buffers.h"
#include "digest/stream.h"

namespace digest::core {

// Reads up to `count` bytes of `stream` (0: the rest, negative: all of it
// from the start; see ResolveStreamCount) in requests of `pieceSize` bytes,
// a whole number of blocks. Every full piece goes to `whole(piece)`. The
// first short read ends the message: its bytes go to `last(bytes, size,
// total)`, whose result is returned, `total` counting every byte read. A
// stream that ends early thus yields the digest of what it gave.
template <class Whole, class Last>
auto ReadPieces(TStream& stream, std::int64_t count, std::size_t pieceSize, Whole&& whole, Last&& last) {
    count = ResolveStreamCount(stream, count);
    const auto piece = AllocatePiece(pieceSize);
    std::uint64_t total = 0;
    for (;;) {
        const std::size_t want =
            count < static_cast<std::int64_t>(pieceSize) ? static_cast<std::size_t>(count) : pieceSize;
        const std::size_t got = stream.Read(piece.get(), want);
        total += got;
        if (got < pieceSize) return last(piece.get(), got, total);
        whole(piece.get());
        count -= static_cast<std::int64_t>(got);
    }
}

}  // namespace digest::core
