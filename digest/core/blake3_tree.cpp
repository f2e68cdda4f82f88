#include "digest/core/blake3_tree.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "digest/bits.h"
#include "digest/core/buffers.h"
#include "digest/core/reads_at.h"
#include "digest/core/stream_loop.h"
#include "digest/core/threads.h"
#include "digest/engines/blake3_constants.h"

#if DIGEST_HAS_THREADS
#include <condition_variable>
#include <mutex>
#endif

namespace digest::blake3 {

namespace {

using engines::kBLAKE3Block;
using engines::kBLAKE3Chunk;

void StoreWords(std::uint8_t* out, const std::uint32_t* words, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i) StoreWord<std::uint32_t, ByteOrder::Little>(out + 4 * i, words[i]);
}

}  // namespace

void Node::ChainingValue(engines::CompressBLAKE3 compress, std::uint32_t* out) const noexcept {
    std::uint32_t words[16];
    compress(cv, block, counter, length, flags, words);
    std::memcpy(out, words, 32);
}

void Node::Squeeze(engines::CompressBLAKE3 compress, std::uint8_t* out, std::size_t size,
                   std::uint64_t firstBlock) const noexcept {
    for (std::uint64_t index = firstBlock; size > 0; ++index) {
        std::uint32_t words[16];
        compress(cv, block, index, length, flags | engines::kBLAKE3Root, words);
        std::uint8_t bytes[64];
        StoreWords(bytes, words, 16);
        const std::size_t n = std::min<std::size_t>(size, 64);
        std::memcpy(out, bytes, n);
        out += n;
        size -= n;
    }
}

void Tree::Start(const std::uint32_t* key, std::uint32_t flags) noexcept {
    std::memcpy(key_, key, sizeof key_);
    flags_ = flags;
    std::memcpy(cv_, key, sizeof cv_);
    chunk_ = 0;
    buffered_ = 0;
    blocks_ = 0;
    depth_ = 0;
    last_ = false;
}

void Tree::FeedChunk(const std::uint8_t* data, std::size_t size, const Ways& ways) noexcept {
    core::FeedBlocksHoldingLast(block_, buffered_, kBLAKE3Block, data, size,
                                [&](const std::uint8_t* blocks, std::size_t count) {
                                    for (std::size_t i = 0; i < count; ++i) {
                                        std::uint32_t out[16];
                                        const std::uint32_t start = blocks_ == 0 ? engines::kBLAKE3ChunkStart : 0;
                                        ways.compress(cv_, blocks + i * kBLAKE3Block, chunk_, kBLAKE3Block,
                                                      flags_ | start, out);
                                        std::memcpy(cv_, out, sizeof cv_);
                                        ++blocks_;
                                    }
                                });
}

Node Tree::ChunkNode() const noexcept {
    Node node;
    std::memcpy(node.cv, cv_, sizeof cv_);
    std::memcpy(node.block, block_, buffered_);
    std::memset(node.block + buffered_, 0, sizeof node.block - buffered_);
    node.counter = chunk_;
    node.length = buffered_;
    node.flags = flags_ | (blocks_ == 0 ? engines::kBLAKE3ChunkStart : 0) | engines::kBLAKE3ChunkEnd;
    return node;
}

Node Tree::ParentNode(const std::uint32_t* left, const std::uint32_t* right) const noexcept {
    Node node;
    std::memcpy(node.cv, key_, sizeof key_);
    StoreWords(node.block, left, 8);
    StoreWords(node.block + 32, right, 8);
    node.counter = 0;
    node.length = kBLAKE3Block;
    node.flags = flags_ | engines::kBLAKE3Parent;
    return node;
}

void Tree::Merge(std::uint64_t counter, const Ways& ways) noexcept {
    // One value per bit of the chunk count: the values above those are
    // complete pairs, which more of the message follows.
    const auto keep = static_cast<std::size_t>(std::popcount(counter));
    while (depth_ > keep) {
        ways.parents(stack_[depth_ - 2], 1, key_, flags_, stack_[depth_ - 2]);
        --depth_;
    }
}

void Tree::Push(const std::uint32_t* cv, std::uint64_t counter, const Ways& ways) noexcept {
    Merge(counter, ways);
    std::memcpy(stack_[depth_++], cv, 32);
}

void Tree::PushSubtree(const std::uint32_t* halves, std::size_t chunks, const Ways& ways) noexcept {
    Push(halves, chunk_, ways);
    Push(halves + 8, chunk_ + chunks / 2, ways);
    chunk_ += chunks;
}

void Tree::HashSubtree(const std::uint8_t* input, std::size_t chunks, std::uint64_t counter, std::uint32_t* out,
                       const Ways& ways) const noexcept {
    if (chunks <= kLeafChunks) {
        // The chunks side by side, then each level of parents side by side,
        // in place, down to the two halves.
        std::uint32_t cvs[kLeafChunks * 8];
        ways.chunks(input, chunks, key_, counter, flags_, cvs);
        for (std::size_t n = chunks; n > 2; n /= 2) ways.parents(cvs, n / 2, key_, flags_, cvs);
        std::memcpy(out, cvs, 64);
        return;
    }
    const std::size_t half = chunks / 2;
    std::uint32_t quarters[32];
    HashSubtree(input, half, counter, quarters, ways);
    HashSubtree(input + half * kBLAKE3Chunk, half, counter + half, quarters + 16, ways);
    ways.parents(quarters, 2, key_, flags_, out);
}

void Tree::Update(const std::uint8_t* data, std::size_t size, const Ways& ways) noexcept {
    if (size == 0) return;
    // The chunk being fed first; once full, it is finished when more follows.
    if (ChunkBytes() > 0) {
        const std::size_t take = std::min(kBLAKE3Chunk - ChunkBytes(), size);
        FeedChunk(data, take, ways);
        data += take;
        size -= take;
        if (size == 0) return;
        std::uint32_t cv[8];
        ChunkNode().ChainingValue(ways.compress, cv);
        Push(cv, chunk_, ways);
        ++chunk_;
        std::memcpy(cv_, key_, sizeof cv_);
        buffered_ = 0;
        blocks_ = 0;
    }
    // Whole subtrees while more than a chunk is left: each as large as the
    // bytes allow and the chunk count's alignment admits (a subtree of 2^k
    // chunks starts at a multiple of 2^k).
    while (size > kBLAKE3Chunk) {
        std::size_t chunks = std::bit_floor(size) / kBLAKE3Chunk;
        while ((chunk_ & (chunks - 1)) != 0) chunks /= 2;
        if (chunks == 1) {
            std::uint32_t cv[8];
            ways.chunks(data, 1, key_, chunk_, flags_, cv);
            Push(cv, chunk_, ways);
            ++chunk_;
        } else {
            std::uint32_t halves[16];
            HashSubtree(data, chunks, chunk_, halves, ways);
            PushSubtree(halves, chunks, ways);
        }
        data += chunks * kBLAKE3Chunk;
        size -= chunks * kBLAKE3Chunk;
    }
    if (size == 0) return;
    // With bytes in the chunk, every value on the stack is an inner node:
    // the complete pairs are merged now, so that Finish joins the chunk to
    // whole subtrees only.
    FeedChunk(data, size, ways);
    Merge(chunk_, ways);
}

void Tree::Update(const std::uint8_t* data, std::size_t size, unsigned threads, const Ways& ways) {
    constexpr std::size_t kPieceChunks = kSharedPiece / kBLAKE3Chunk;
    if (threads <= 1 || ChunkBytes() != 0 || chunk_ % kPieceChunks != 0 || size <= 2 * kSharedPiece) {
        Update(data, size, ways);
        return;
    }
    // Every whole piece but one, shared by the threads from a common queue;
    // the last piece, and with it the root, is the calling thread's.
    const std::size_t pieces = (size - 1) / kSharedPiece;
    std::vector<std::array<std::uint32_t, 16>> halves(pieces);
    std::atomic<std::size_t> next{0};
    const std::uint64_t base = chunk_;
    const auto work = [&]() noexcept {
        for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
            HashSubtree(data + k * kSharedPiece, kPieceChunks, base + k * kPieceChunks, halves[k].data(), ways);
        }
    };
    {
        core::Crew helpers(threads - 1);
        try {
            for (unsigned t = 1; t < threads && t < pieces; ++t) {
                if (!helpers.Start(work)) break;
            }
        } catch (...) {
            next.store(pieces);  // the started threads stop at their next piece
            throw;
        }
        work();
    }  // the helpers are joined here
    for (const auto& pair : halves) PushSubtree(pair.data(), kPieceChunks, ways);
    Update(data + pieces * kSharedPiece, size - pieces * kSharedPiece, ways);
}

Node Tree::Finish(const Ways& ways) const noexcept {
    if (depth_ == 0) return ChunkNode();
    Node node;
    std::size_t left = depth_;
    if (ChunkBytes() > 0) {
        node = ChunkNode();
    } else {
        // The last push was a subtree's two halves.
        left -= 2;
        node = ParentNode(stack_[left], stack_[left + 1]);
    }
    while (left > 0) {
        --left;
        std::uint32_t cv[8];
        node.ChainingValue(ways.compress, cv);
        node = ParentNode(stack_[left], cv);
    }
    return node;
}

void Tree::PushChunk(const std::uint32_t* cv) noexcept {
    std::memcpy(stack_[depth_++], cv, 32);
    ++chunk_;
}

void Tree::PushLast(const std::uint32_t* cv) noexcept {
    std::memcpy(stack_[depth_++], cv, 32);
    last_ = true;
}

bool Tree::Joining() const noexcept {
    // Before the next chunk, the complete pairs (one value is left per bit
    // of the chunk count, as Merge leaves them); after the last, all.
    return last_ ? depth_ >= 2 : depth_ > static_cast<std::size_t>(std::popcount(chunk_));
}

void Tree::Joined(const std::uint32_t* cv) noexcept {
    --depth_;
    std::memcpy(stack_[depth_ - 1], cv, 32);
}

namespace {

#if DIGEST_HAS_THREADS
// What the threads reading one stream share, under `mutex`: the pieces given
// out and pushed, the results that wait for the pieces before them (at most
// kWindow pieces are out at once, so that they take bounded memory), the
// first piece found short (the message ends in it: the pieces after it are
// not wanted) with its bytes, and an error.
struct SharedRead {
    static constexpr std::size_t kWindow = 16;

    std::mutex mutex;
    std::condition_variable turn;
    std::uint64_t given = 0;
    std::uint64_t pushed = 0;
    struct Slot {
        bool ready = false;
        std::uint32_t halves[16];
    };
    Slot slots[kWindow];
    std::uint64_t shortPiece = ~std::uint64_t{0};
    std::unique_ptr<std::uint8_t[]> tail;
    std::size_t tailSize = 0;
    bool failed = false;
    std::exception_ptr error;

    void Fail(std::exception_ptr failure) {
        if (!error) error = failure;
        failed = true;
        turn.notify_all();
    }
};
#endif

}  // namespace

Node Tree::Read(TStream& stream, std::int64_t count, std::size_t piece, unsigned threads, const Ways& ways) {
#if DIGEST_HAS_THREADS
    if (threads > 1) {
        SharedRead shared;
        const auto total = static_cast<std::uint64_t>(ResolveStreamCount(stream, count));
        // Where the stream can be read at positions, each thread copies its
        // pieces out of the file beside the others; otherwise the threads
        // take turns at reading it in order.
        const core::PositionedRead at = core::PositionedReads(stream);
        const std::int64_t start = at ? stream.Position() : 0;
        const std::size_t pieceChunks = piece / kBLAKE3Chunk;
        const std::size_t window = std::min<std::size_t>(SharedRead::kWindow, 2 * std::size_t{threads});
        const auto work = [&]() noexcept {
            std::unique_ptr<std::uint8_t[]> buffer;
            std::unique_lock lock(shared.mutex, std::defer_lock);
            try {
                buffer = core::AllocatePiece(piece);
            } catch (...) {
                lock.lock();
                shared.Fail(std::current_exception());
                return;
            }
            for (;;) {
                lock.lock();
                shared.turn.wait(lock, [&] {
                    return shared.failed || shared.given >= shared.shortPiece ||
                           shared.given < shared.pushed + window;
                });
                if (shared.failed || shared.given >= shared.shortPiece) return;
                const std::uint64_t k = shared.given++;
                const std::uint64_t from = k * piece;
                const std::size_t want = from >= total ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(piece, total - from));
                std::size_t got = 0;
                try {
                    if (at) {
                        lock.unlock();
                        if (want > 0) got = at(buffer.get(), want, start + static_cast<std::int64_t>(from));
                        lock.lock();
                    } else {
                        got = stream.Read(buffer.get(), want);
                    }
                } catch (...) {
                    if (!lock.owns_lock()) lock.lock();
                    shared.Fail(std::current_exception());
                    return;
                }
                if (k >= shared.shortPiece) return;  // the message ended before it
                if (got < piece) {
                    // The message ends in this piece: the first read short
                    // of a piece ends it, as a read in order would.
                    shared.shortPiece = k;
                    shared.tail = std::move(buffer);
                    shared.tailSize = got;
                    shared.turn.notify_all();
                    return;
                }
                lock.unlock();
                std::uint32_t halves[16];
                HashSubtree(buffer.get(), pieceChunks, k * pieceChunks, halves, ways);
                lock.lock();
                SharedRead::Slot& slot = shared.slots[k % window];
                std::memcpy(slot.halves, halves, sizeof halves);
                slot.ready = true;
                for (SharedRead::Slot* first;
                     shared.pushed < shared.shortPiece && (first = &shared.slots[shared.pushed % window])->ready;) {
                    PushSubtree(first->halves, pieceChunks, ways);
                    first->ready = false;
                    ++shared.pushed;
                }
                shared.turn.notify_all();
                lock.unlock();
            }
        };
        {
            // No more threads than pieces to read.
            const std::uint64_t useful = total / piece + 1;
            core::Crew helpers(threads - 1);
            try {
                for (unsigned t = 1; t < threads && t < useful; ++t) {
                    if (!helpers.Start(work)) break;
                }
            } catch (...) {
                const std::lock_guard lock(shared.mutex);
                shared.Fail(std::current_exception());
            }
            work();
        }  // the helpers are joined here
        if (shared.error) std::rethrow_exception(shared.error);
        // Every piece before the short one was pushed: a piece is given out
        // only below it, and each given out below it is pushed in order.
        Update(shared.tail.get(), shared.tailSize, ways);
        // The stream is left where a read in order would have left it.
        if (at) stream.SetPosition(start + static_cast<std::int64_t>(shared.shortPiece * piece + shared.tailSize));
        return Finish(ways);
    }
#else
    static_cast<void>(threads);
#endif
    return core::ReadPieces(
        stream, count, piece, [&](const std::uint8_t* bytes) { Update(bytes, piece, ways); },
        [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t) {
            Update(bytes, size, ways);
            return Finish(ways);
        });
}

}  // namespace digest::blake3
