// The Merkle-Damgard construction shared by MD5, SHA-1 and SHA-2: block
// buffering, the 0x80 padding with the message length in bits, the stream
// loop and the incremental context, written once over a small traits type.
//
// A traits type T derives its shape from Layout (the record, the block size,
// the width and byte order of the length field, the stream's read piece) and
// adds:
//   kBufferName         entry point named in the block-size error
//   Compress(h, p, n)   compresses n whole blocks at p into h, in order (the
//                       unit's call down to its engine family)
#pragma once

#include "digest/cxx20.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "digest/bits.h"
#include "digest/core/buffers.h"
#include "digest/core/stream_loop.h"
#include "digest/errors.h"
#include "digest/octa_word.h"
#include "digest/stream.h"

namespace digest::md {

// The shape of a function: its digest record H (member `Words`), the bytes
// per block, the width of the length field at the end of the padding, the
// byte order of message words and of the length field, and the bytes per read
// request of the stream loop.
template <class H, std::size_t BlockSize, std::size_t LengthBytes, ByteOrder Order, std::size_t PieceSize>
struct Layout {
    using Hash = H;
    static constexpr std::size_t kBlockSize = BlockSize;
    static constexpr std::size_t kLengthBytes = LengthBytes;
    static constexpr ByteOrder kOrder = Order;
    static constexpr std::size_t kPieceSize = PieceSize;
};

// A message length in bits, 128 bits wide.
using BitLength = TOctaWord;

// The running state of an incremental digest.
template <class T>
struct ContextRecord {
    typename T::Hash State;
    BitLength Bits;
    std::uint32_t Buffered;
    std::uint8_t Buffer[T::kBlockSize];
};

template <class T>
using Context = std::unique_ptr<ContextRecord<T>>;

template <class T>
class Construction {
public:
    using Hash = typename T::Hash;
    static constexpr std::size_t kBlock = T::kBlockSize;

    // Compresses whole blocks; any other size raises before `hash` changes.
    static void Buffer(Hash& hash, const void* data, std::size_t size) {
        if (size == 0) return;
        if (size % kBlock != 0) {
            throw Exception(std::string(T::kBufferName) + ": Buffer size is not divisible by " +
                            std::to_string(kBlock) + ".");
        }
        T::Compress(hash, static_cast<const std::uint8_t*>(data), size / kBlock);
    }

    // Compresses the final bytes of a message, any number of them, then the
    // padding: 0x80, zeros, and `length` in the last kLengthBytes bytes.
    static Hash LastBuffer(Hash hash, const void* data, std::size_t size, BitLength length) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        const std::size_t whole = size - size % kBlock;
        Buffer(hash, bytes, whole);
        std::uint8_t scratch[2 * kBlock];
        Buffer(hash, scratch, Pad(scratch, bytes + whole, size - whole, length));
        return hash;
    }

    // Writes the final blocks of a message: its last `tail` bytes (fewer
    // than a block), 0x80, zeros, and `length` in the last kLengthBytes
    // bytes; returns their size, one block or two.
    static std::size_t Pad(std::uint8_t (&out)[2 * kBlock], const std::uint8_t* bytes, std::size_t tail,
                           BitLength length) noexcept {
        const std::size_t padded = (tail + 1 + T::kLengthBytes + kBlock - 1) / kBlock * kBlock;
        std::memset(out, 0, padded);
        if (tail != 0) std::memcpy(out, bytes, tail);
        out[tail] = 0x80;
        StoreLength(out + padded - T::kLengthBytes, length);
        return padded;
    }

    // Digest of up to `count` bytes of a stream, read in pieces of
    // kPieceSize bytes (see core::ReadPieces); the padding carries the
    // length of the bytes actually hashed.
    static Hash Stream(TStream& stream, std::int64_t count, Hash hash) {
        return core::ReadPieces(
            stream, count, T::kPieceSize,
            [&](const std::uint8_t* piece) { T::Compress(hash, piece, T::kPieceSize / kBlock); },
            [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t total) {
                return LastBuffer(hash, bytes, size, BitLength::OfBytes(total));
            });
    }

    static Hash File(const std::string& fileName, const Hash& initial) {
        TFileStream stream(fileName);
        return Stream(stream, -1, initial);
    }

    static Context<T> Init(const Hash& initial) {
        Context<T> context = core::AllocateRecord<ContextRecord<T>>();
        context->State = initial;
        return context;
    }

    // Feeds any number of bytes into the context.
    static void Update(ContextRecord<T>& context, const void* data, std::size_t size) {
        if (size == 0) return;
        context.Bits += BitLength::OfBytes(size);
        core::FeedBlocks(context.Buffer, context.Buffered, kBlock, data, size,
                   [&](const std::uint8_t* blocks, std::size_t count) {
                       T::Compress(context.State, blocks, count);
                   });
    }

    // The digest of the bytes fed so far; the context is left as it was.
    static Hash Finish(const ContextRecord<T>& context) {
        return LastBuffer(context.State, context.Buffer, context.Buffered, context.Bits);
    }

    // Finishes the message and releases the context, leaving the handle null.
    static Hash Final(Context<T>& context) {
        Hash result = Finish(*context);
        context.reset();
        return result;
    }

private:
    static void StoreLength(std::uint8_t* field, BitLength length) noexcept {
        if constexpr (T::kLengthBytes == 8) {
            StoreWord<std::uint64_t, T::kOrder>(field, length.Low);
        } else if constexpr (T::kOrder == ByteOrder::Big) {
            const auto bytes = length.BigEndianBytes();
            std::memcpy(field, bytes.data(), bytes.size());
        } else {
            StoreWord<std::uint64_t, ByteOrder::Little>(field, length.Low);
            StoreWord<std::uint64_t, ByteOrder::Little>(field + 8, length.High);
        }
    }
};

}  // namespace digest::md
