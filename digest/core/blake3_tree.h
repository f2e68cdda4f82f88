// BLAKE3's tree over a message: the chunk being fed, the chaining values of
// the finished subtrees on a stack, and whole subtrees hashed side by side
// (chunks, then parents, level by level) whenever enough of the message is at
// hand, on the calling thread or spread over threads.
//
// The tree knows no engine family: the unit hands it its way down (Ways),
// the chosen engines of its families at the time of the call.
//
// A subtree is pushed as its two halves' chaining values, never as its own:
// its own would be the root if the message ended with it, and the root is
// compressed differently. So the chunk being fed is empty only when the stack
// holds at least two values, and Finish can always make the root.
#pragma once

#include <cstddef>
#include <cstdint>

#include "digest/engines/registry.h"
#include "digest/stream.h"

namespace digest::blake3 {

// The engines that do the work (see engines/registry.h for their shapes).
struct Ways {
    engines::CompressBLAKE3 compress;
    engines::HashBLAKE3Chunks chunks;
    engines::HashBLAKE3Parents parents;
};

// A node not yet compressed: the root, once the message has ended, whose
// output is as long as wanted (its compressions with the counters 0, 1, 2,
// ... of 64-byte output blocks).
struct Node {
    std::uint32_t cv[8];
    std::uint8_t block[64];
    std::uint64_t counter;
    std::uint32_t length;
    std::uint32_t flags;

    // The node's chaining value, as an inner node of the tree.
    void ChainingValue(engines::CompressBLAKE3 compress, std::uint32_t* out) const noexcept;
    // `size` bytes of output from the root, from the 64-byte output block
    // `firstBlock` on.
    void Squeeze(engines::CompressBLAKE3 compress, std::uint8_t* out, std::size_t size,
                 std::uint64_t firstBlock = 0) const noexcept;
};

// The largest whole subtree hashed in one piece of scratch memory on the
// stack: 256 chunks, whose chaining values take 8 KiB.
inline constexpr std::size_t kLeafChunks = 256;
// Subtrees that the threads share: 1 MiB, 1024 chunks.
inline constexpr std::size_t kSharedPiece = 1048576;

class Tree {
public:
    // A fresh tree: the key words (the initial value, the key, or the key
    // derived from a context) and the mode's flags.
    void Start(const std::uint32_t* key, std::uint32_t flags) noexcept;

    void Update(const std::uint8_t* data, std::size_t size, const Ways& ways) noexcept;
    // The same with whole pieces of kSharedPiece bytes hashed by up to
    // `threads` threads (the calling one among them); a thread the system
    // cannot start leaves its pieces to the others. Raises std::bad_alloc
    // when memory cannot be had, the threads started joined and nothing fed.
    void Update(const std::uint8_t* data, std::size_t size, unsigned threads, const Ways& ways);
    // The message's end: the root, not yet compressed.
    Node Finish(const Ways& ways) const noexcept;

    // For chunks and parents compressed elsewhere (the lanes of many
    // messages), between chunks (nothing fed of the next one):
    // - the chunks before the next one, its counter;
    std::uint64_t ChunkCounter() const noexcept { return chunk_; }
    // - a whole chunk's chaining value onto the stack, the message going on
    //   after it;
    void PushChunk(const std::uint32_t* cv) noexcept;
    // - the chaining value of the message's last chunk, of a message of more
    //   than one: from then on the stack joins into the root;
    void PushLast(const std::uint32_t* cv) noexcept;
    // - after either, while Joining(): the parent of the stack's top two
    //   values, to be compressed and its chaining value put in their place
    //   (Joined); the last is the root (IsRoot), not to be joined.
    bool Joining() const noexcept;
    Node Top() const noexcept { return ParentNode(stack_[depth_ - 2], stack_[depth_ - 1]); }
    bool IsRoot() const noexcept { return last_ && depth_ == 2; }
    void Joined(const std::uint32_t* cv) noexcept;

    // Reads up to `count` bytes of a stream (0: the rest, negative: all of it
    // from the start), in pieces of `piece` bytes (a power of two, at least a
    // chunk), as core::ReadPieces does: the first short read ends the message.
    // With several threads each reads a piece in turn and hashes it as a
    // subtree, and the pieces go onto the stack in order. The tree must be
    // fresh. Errors of the stream are raised once every thread is joined.
    Node Read(TStream& stream, std::int64_t count, std::size_t piece, unsigned threads, const Ways& ways);

    // The subtree of `chunks` whole chunks (a power of two, at least two) at
    // `input`, its first chunk's counter `counter`: its halves' chaining
    // values to out[0..7] and out[8..15].
    void HashSubtree(const std::uint8_t* input, std::size_t chunks, std::uint64_t counter, std::uint32_t* out,
                     const Ways& ways) const noexcept;

private:
    std::size_t ChunkBytes() const noexcept { return blocks_ * 64 + buffered_; }
    void FeedChunk(const std::uint8_t* data, std::size_t size, const Ways& ways) noexcept;
    Node ChunkNode() const noexcept;
    Node ParentNode(const std::uint32_t* left, const std::uint32_t* right) const noexcept;
    // Merges the stack's complete pairs, `counter` chunks before the next
    // value: one value is left per bit of the count.
    void Merge(std::uint64_t counter, const Ways& ways) noexcept;
    // A chaining value onto the stack, the chunks before it `counter` in all:
    // first the values that it completes are merged.
    void Push(const std::uint32_t* cv, std::uint64_t counter, const Ways& ways) noexcept;
    // A subtree of `chunks` chunks, from HashSubtree, at the chunk counter.
    void PushSubtree(const std::uint32_t* halves, std::size_t chunks, const Ways& ways) noexcept;

    std::uint32_t key_[8];
    std::uint32_t flags_;
    // The chunk being fed: its chaining value after `blocks_` blocks, its
    // counter, and its last block so far (1 to 64 bytes once any came).
    std::uint32_t cv_[8];
    std::uint64_t chunk_;
    std::uint8_t block_[64];
    std::uint32_t buffered_;
    std::uint32_t blocks_;
    // The chaining values of finished subtrees, largest first: one for each
    // bit of the chunk count, and at most two more before a merge.
    static constexpr std::size_t kMaxDepth = 64;
    std::uint32_t stack_[kMaxDepth][8];
    std::size_t depth_;
    // The last chunk's value is on the stack (PushLast).
    bool last_;
};

}  // namespace digest::blake3
