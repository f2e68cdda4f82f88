// The Merkle-Damgard construction shared by MD5, SHA-1 and SHA-2: block
// buffering, the 0x80 padding with the message length in bits, the stream
// loop and the incremental context, written once over a small traits type.
//
// A traits type T supplies:
//   Hash                the chaining value / digest record (member `Words`)
//   kBlockSize          bytes per block
//   kLengthBytes        width of the length field at the end of the padding
//   kOrder              byte order of message words and of the length field
//   kPieceSize          bytes per read request of the stream loop
//   kBufferName         entry point named in the block-size error
//   Compress(h, p, n)   compresses n whole blocks at p into h, in order
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "digest/bits.h"
#include "digest/errors.h"
#include "digest/octa_word.h"
#include "digest/stream.h"

namespace digest::md {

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

// A zero-filled record on the heap; an allocation failure becomes EOutOfMemory.
template <class R>
std::unique_ptr<R> AllocateRecord() {
    std::unique_ptr<R> record(new (std::nothrow) R{});
    if (!record) throw EOutOfMemory();
    return record;
}

// A read buffer of the stream loop; an allocation failure becomes EOutOfMemory.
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

template <class T>
class Engine {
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

        const std::size_t tail = size - whole;
        const std::size_t padded = (tail + 1 + T::kLengthBytes + kBlock - 1) / kBlock * kBlock;
        std::uint8_t scratch[2 * kBlock] = {};
        if (tail != 0) std::memcpy(scratch, bytes + whole, tail);
        scratch[tail] = 0x80;
        StoreLength(scratch + padded - T::kLengthBytes, length);
        Buffer(hash, scratch, padded);
        return hash;
    }

    // Digest of up to `count` bytes of a stream (see ResolveStreamCount),
    // read in pieces of kPieceSize bytes. The first short read ends the
    // message; the padding carries the length of the bytes actually hashed,
    // so a stream that ends early yields the true digest of what it gave.
    static Hash Stream(TStream& stream, std::int64_t count, Hash hash) {
        count = ResolveStreamCount(stream, count);
        auto piece = AllocatePiece(T::kPieceSize);
        std::uint64_t hashed = 0;
        for (;;) {
            const std::size_t want = count < static_cast<std::int64_t>(T::kPieceSize)
                                         ? static_cast<std::size_t>(count)
                                         : T::kPieceSize;
            const std::size_t got = stream.Read(piece.get(), want);
            hashed += got;
            if (got < T::kPieceSize) {
                return LastBuffer(hash, piece.get(), got, BitLength::OfBytes(hashed));
            }
            T::Compress(hash, piece.get(), T::kPieceSize / kBlock);
            count -= static_cast<std::int64_t>(got);
        }
    }

    static Hash File(const std::string& fileName, const Hash& initial) {
        TFileStream stream(fileName);
        return Stream(stream, -1, initial);
    }

    static Context<T> Init(const Hash& initial) {
        Context<T> context = AllocateRecord<ContextRecord<T>>();
        context->State = initial;
        return context;
    }

    // Feeds any number of bytes into the context.
    static void Update(ContextRecord<T>& context, const void* data, std::size_t size) {
        if (size == 0) return;
        context.Bits += BitLength::OfBytes(size);
        FeedBlocks(context.Buffer, context.Buffered, kBlock, data, size,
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
    static void StoreLength(std::uint8_t* field, BitLength length) {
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

// Passes the UTF-16 code units of `text` to `digest` as bytes, low byte first.
template <class Digest>
auto WithUtf16LeBytes(const std::u16string& text, Digest&& digest) {
    if constexpr (std::endian::native == std::endian::little) {
        return digest(text.data(), text.size() * 2);
    } else {
        std::string bytes;
        bytes.reserve(text.size() * 2);
        for (char16_t unit : text) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        return digest(bytes.data(), bytes.size());
    }
}

}  // namespace digest::md
