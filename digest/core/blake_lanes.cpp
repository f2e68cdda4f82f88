/*
 * Runs many BLAKE2 and BLAKE3 messages side by side through lanes engines, one message per lane,
 * with each lane's state picked by its index within its slot. A BLAKE2 Compress first feeds any
 * waiting key blocks in a pass of their own, then every lane's run. A BLAKE3 Compress flags each
 * chunk's first and last blocks from the lane's block count and pushes finished chunk values onto
 * the lane's tree. Join then compresses all the trees' parents together, one level per pass, until
 * each tree is merged or rooted.
 */
#include "digest/core/blake_lanes.h"

#include <algorithm>
#include <cstring>

#include "digest/engines/blake3_constants.h"

namespace digest::lanes {

namespace {

// The lanes of `table` fed `count` blocks each: the vector engine's width at
// a time, or the separate engine for fewer lanes than the vector engine
// pays for.
template <class Lanes, class Lane>
void FeedLanes(const Lanes& engine, const Lanes& separate, const std::vector<Lane>& table, std::size_t count) {
    // Lanes go in groups of the engine's width, and a group narrower than `fewest` takes the
    // separate engine: with width 8 and 19 lanes, the groups are 8, 8 and 3, and the 3 go
    // separately when `fewest` exceeds 3.
    const std::size_t fewest = engines::Fewest(engine);
    for (std::size_t first = 0; first < table.size(); first += engine.width) {
        const std::size_t n = std::min(engine.width, table.size() - first);
        (n < fewest ? separate : engine).run(table.data() + first, n, count);
    }
}

}  // namespace

// ---- BLAKE2 --------------------------------------------------------------

template <class W>
BLAKE2Track<W>::BLAKE2Track(engines::Family<Lanes>& family, const Lanes& separate, std::size_t slots,
                            std::vector<Start> starts)
    : Track(slots, std::vector<std::size_t>(starts.size(), kBlock), {.holdLast = true}),
      family_(family),
      separate_(separate),
      starts_(std::move(starts)),
      lanes_(slots * starts_.size()) {
    // Room for one table entry per lane, which is what a Compress pass pushes when each lane comes
    // once.
    table_.reserve(lanes_.size());
}

template <class W>
void BLAKE2Track<W>::Reset(std::size_t lane) {
    // A slot's lanes sit next to each other, PerSlot() of them, so the remainder picks the lane's
    // Start: with PerSlot() 3, lane 7 takes start 1.
    const Start& start = starts_[lane % PerSlot()];
    Lane& l = lanes_[lane];
    l.h = start.h;
    l.t = {};
    // A waiting key block is compressed ahead of the first run in Compress, or in End as the last
    // block of an empty message.
    l.keyPending = start.keyed;
    l.last = false;
}

template <class W>
void BLAKE2Track<W>::Compress(std::span<const std::size_t> lanes, std::size_t count) {
    // A keyed message's key block first, where it still waits.
    table_.clear();
    for (std::size_t lane : lanes) {
        Lane& l = lanes_[lane];
        if (!l.keyPending) continue;
        // A key block is one block, not `count`, so these entries take a pass of their own, with
        // no message bytes and not marked last.
        table_.push_back({l.h.data(), l.t.data(), starts_[lane % PerSlot()].key.data(), 0, false});
        l.keyPending = false;
    }
    // This pass must come first so that the key block precedes the message's blocks in the
    // chaining value.
    if (!table_.empty()) Feed(1);
    table_.clear();
    for (std::size_t lane : lanes) {
        Lane& l = lanes_[lane];
        table_.push_back({l.h.data(), l.t.data(), Run(lane), l.lastBytes, l.last});
    }
    Feed(count);
}

template <class W>
void BLAKE2Track<W>::Feed(std::size_t count) {
    FeedLanes(family_.Run(), separate_, table_, count);
}

template <class W>
void BLAKE2Track<W>::End(std::size_t lane, const std::uint8_t* tail, std::size_t size, std::uint64_t) {
    Lane& l = lanes_[lane];
    l.last = true;
    // An empty keyed message compresses only the key block, and it is counted as a whole block of
    // kBlock bytes.
    if (size == 0 && l.keyPending) {
        // A keyed empty message: the key's block is its last.
        l.keyPending = false;
        l.lastBytes = kBlock;
        SetRun(lane, starts_[lane % PerSlot()].key.data(), 1);
        return;
    }
    l.lastBytes = static_cast<std::uint32_t>(size);
    // A whole last block is run straight from `tail`, while a shorter one is copied into the
    // zeroed `block`.
    if (size == kBlock) {
        SetRun(lane, tail, 1);
        return;
    }
    l.block.fill(0);
    if (size != 0) std::memcpy(l.block.data(), tail, size);
    SetRun(lane, l.block.data(), 1);
}

template class BLAKE2Track<std::uint32_t>;
template class BLAKE2Track<std::uint64_t>;

// ---- BLAKE3 --------------------------------------------------------------

namespace {

using engines::kBLAKE3Block;
using engines::kBLAKE3BlocksPerChunk;
using engines::kBLAKE3Chunk;

}  // namespace

BLAKE3Track::BLAKE3Track(engines::Family<engines::BLAKE3Lanes>& family, const engines::BLAKE3Lanes& separate,
                         blake3::Ways (*ways)() noexcept, std::size_t slots, std::vector<Start> starts)
    : Track(slots, std::vector<std::size_t>(starts.size(), kBLAKE3Block), {.holdLast = true, .segment = kBLAKE3Chunk}),
      family_(family),
      separate_(separate),
      ways_(ways),
      starts_(std::move(starts)),
      lanes_(slots * starts_.size()) {
    table_.reserve(lanes_.size());
}

void BLAKE3Track::Reset(std::size_t lane) {
    const Start& start = starts_[lane % PerSlot()];
    Lane& l = lanes_[lane];
    l.tree.Start(start.key.data(), start.flags);
    // Each chunk's chaining value starts from the key words.
    l.cv = start.key;
    l.blocks = 0;
    l.alone = false;
    l.last = false;
    l.rooted = false;
}

bool BLAKE3Track::Direct(std::size_t lane, const std::uint8_t* bytes, std::size_t size, bool) {
    Lane& l = lanes_[lane];
    if (!l.alone) {
        // A lane leaves the lanes only between chunks, with at least kAloneChunks chunks' worth of
        // bytes at hand. After that, every later piece goes to its tree.
        if (l.blocks != 0 || size < kAloneChunks * kBLAKE3Chunk) return false;
        l.alone = true;
    }
    // The tree holds the message's last block itself, until Finish.
    l.tree.Update(bytes, size, ways_());
    return true;
}

void BLAKE3Track::Compress(std::span<const std::size_t> lanes, std::size_t count) {
    table_.clear();
    for (std::size_t lane : lanes) {
        Lane& l = lanes_[lane];
        engines::BLAKE3Lane job{l.cv.data(), Run(lane), l.tree.ChunkCounter(), starts_[lane % PerSlot()].flags,
                                l.blocks == 0 ? engines::kBLAKE3ChunkStart : 0, 0, kBLAKE3Block};
        if (l.last) {
            job.lastFlags = engines::kBLAKE3ChunkEnd | (l.rooted ? engines::kBLAKE3Root : 0);
            job.lastLength = l.lastLength;
        } else if (l.blocks + count == kBLAKE3BlocksPerChunk) {
            job.lastFlags = engines::kBLAKE3ChunkEnd;
        }
        table_.push_back(job);
    }
    FeedLanes(family_.Run(), separate_, table_, count);
    joining_.clear();
    for (std::size_t lane : lanes) {
        Lane& l = lanes_[lane];
        if (l.last) {
            // The value of the message's last chunk, which the tree's values
            // join into the root; a message of one chunk has its root.
            if (!l.rooted) {
                l.tree.PushLast(l.cv.data());
                joining_.push_back(lane);
            }
            continue;
        }
        l.blocks += static_cast<std::uint32_t>(count);
        // A completed chunk's value goes onto the tree, and `cv` restarts from the key for the
        // next chunk.
        if (l.blocks == kBLAKE3BlocksPerChunk) {
            l.tree.PushChunk(l.cv.data());
            l.cv = starts_[lane % PerSlot()].key;
            l.blocks = 0;
            if (l.tree.Joining()) joining_.push_back(lane);
        }
    }
    Join(joining_);
}

void BLAKE3Track::Join(std::vector<std::size_t>& joining) {
    while (!joining.empty()) {
        table_.clear();
        for (std::size_t lane : joining) {
            Lane& l = lanes_[lane];
            l.parent = l.tree.Top();
            // The engine overwrites the chaining value it is given, so the input words are copied
            // to parentCV. `parent` keeps its own copy so the root can be squeezed later.
            std::copy(std::begin(l.parent.cv), std::end(l.parent.cv), l.parentCV.begin());
            table_.push_back({l.parentCV.data(), l.parent.block, l.parent.counter, l.parent.flags, 0,
                              l.tree.IsRoot() ? engines::kBLAKE3Root : 0, l.parent.length});
        }
        FeedLanes(family_.Run(), separate_, table_, 1);
        // `joining` is compacted in place, keeping only the lanes whose trees still want a parent
        // after this level.
        std::size_t kept = 0;
        for (std::size_t lane : joining) {
            Lane& l = lanes_[lane];
            if (l.tree.IsRoot()) {
                // The root's output words, and the root for a longer output.
                l.root = l.parent;
                l.cv = l.parentCV;
                l.rooted = true;
                continue;
            }
            l.tree.Joined(l.parentCV.data());
            if (l.tree.Joining()) joining[kept++] = lane;
        }
        joining.resize(kept);
    }
}

void BLAKE3Track::End(std::size_t lane, const std::uint8_t* tail, std::size_t size, std::uint64_t) {
    Lane& l = lanes_[lane];
    // A lone lane's tree hashes the tail and makes the root uncompressed; since `rooted` stays
    // false, RootWords gives nullptr.
    if (l.alone) {
        const blake3::Ways ways = ways_();
        l.tree.Update(tail, size, ways);
        l.root = l.tree.Finish(ways);
        return;
    }
    l.last = true;
    l.lastLength = static_cast<std::uint32_t>(size);
    l.block.fill(0);
    if (size != 0) std::memcpy(l.block.data(), tail, size);
    // A chunk counter of 0 means no chunk was pushed, so this block ends the message's only chunk.
    if (l.tree.ChunkCounter() == 0) {
        // The message is one chunk: its last block is the root, kept for
        // an output longer than its first eight words.
        l.rooted = true;
        std::memcpy(l.root.cv, l.cv.data(), sizeof l.root.cv);
        std::memcpy(l.root.block, l.block.data(), sizeof l.root.block);
        l.root.counter = 0;
        l.root.length = l.lastLength;
        // The chunk-start flag is set only when this block is also the chunk's first.
        l.root.flags = starts_[lane % PerSlot()].flags | (l.blocks == 0 ? engines::kBLAKE3ChunkStart : 0) |
                       engines::kBLAKE3ChunkEnd;
    }
    // The held-back last block goes through the next Compress as a single block.
    SetRun(lane, l.block.data(), 1);
}

}  // namespace digest::lanes
