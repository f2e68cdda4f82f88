// The lanes tracks of BLAKE2 and BLAKE3 (core/lanes.h): many messages side
// by side, one per vector lane, through their lanes engine families
// (engines/registry.h), or for fewer messages than a vector engine pays for
// through its "separate" engine. Both compress a message's last block with
// flags of their own and count only its bytes, so their lanes hold it back
// until the message is known to end (Track::Rules::holdLast); it then goes
// through the lanes like the others.
//
// The tracks know neither the units nor the requests: they are handed each
// state's start and the engines' families, and leave each message's final
// state for the unit's steps to make its values from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "digest/core/blake3_tree.h"
#include "digest/core/lanes.h"
#include "digest/engines/registry.h"

namespace digest::lanes {

// BLAKE2b (64-bit words) or BLAKE2s (32-bit words): a chaining value and a
// byte counter per lane.
template <class W>
class BLAKE2Track final : public Track {
public:
    using Lanes = engines::BLAKE2Lanes<W>;
    static constexpr std::size_t kBlock = 16 * sizeof(W);

    // A state's start: its chaining value with the parameter block applied
    // and, for a keyed digest, the key's block (the key padded with zeros),
    // its message's first block.
    struct Start {
        std::array<W, 8> h{};
        bool keyed = false;
        std::array<std::uint8_t, kBlock> key{};
    };

    BLAKE2Track(engines::Family<Lanes>& family, const Lanes& separate, std::size_t slots, std::vector<Start> starts);

    // The chaining value of the slot's i-th state once Finished(slot): the
    // digest's words.
    const std::array<W, 8>& State(std::size_t slot, std::size_t i) const { return lanes_[slot * PerSlot() + i].h; }

private:
    struct Lane {
        std::array<W, 8> h;
        std::array<W, 2> t;
        bool keyPending;
        // The run is the message's last block, `lastBytes` of it the
        // message's.
        bool last;
        std::uint32_t lastBytes;
        std::array<std::uint8_t, kBlock> block;  // a last block that is not whole, padded with zeros
    };

    void Reset(std::size_t lane) override;
    void Compress(std::span<const std::size_t> lanes, std::size_t count) override;
    void End(std::size_t lane, const std::uint8_t* tail, std::size_t size, std::uint64_t total) override;
    // The lanes of `table_` fed `count` blocks each.
    void Feed(std::size_t count);

    engines::Family<Lanes>& family_;
    const Lanes& separate_;
    std::vector<Start> starts_;
    std::vector<Lane> lanes_;
    std::vector<engines::BLAKE2Lane<W>> table_;  // scratch of Compress
};

extern template class BLAKE2Track<std::uint32_t>;
extern template class BLAKE2Track<std::uint64_t>;

// BLAKE3. A message of a few chunks goes through the lanes one chunk after
// another, each chunk's blocks in its lane (a run never crosses a chunk:
// Track::Rules::segment), the values of its whole chunks onto its own tree's
// stack, whose parents and root are compressed in the lanes too, beside the
// other lanes' parents. A lane that has kAloneChunks chunks of its message
// at hand or more, between chunks, hashes the rest of the message through
// its tree alone (chunks side by side within the message), as the unit
// does.
class BLAKE3Track final : public Track {
public:
    // The chunks at hand with which a message leaves the lanes for its
    // tree: as many as the widest chunks engine takes side by side.
    static constexpr std::size_t kAloneChunks = 16;

    // A state's start: the key words (the initial value, the key, or the key
    // derived from a context) and the flags of its mode.
    struct Start {
        std::array<std::uint32_t, 8> key{};
        std::uint32_t flags = 0;
    };

    BLAKE3Track(engines::Family<engines::BLAKE3Lanes>& family, const engines::BLAKE3Lanes& separate,
                blake3::Ways (*ways)() noexcept, std::size_t slots, std::vector<Start> starts);

    // Once Finished(slot), the root of the slot's i-th state, not yet
    // compressed;
    const blake3::Node& Root(std::size_t slot, std::size_t i) const { return lanes_[slot * PerSlot() + i].root; }
    // and the first eight words of its output (the value of 256 bits) where
    // the lanes compressed it, or nullptr.
    const std::uint32_t* RootWords(std::size_t slot, std::size_t i) const {
        const Lane& lane = lanes_[slot * PerSlot() + i];
        return lane.rooted ? lane.cv.data() : nullptr;
    }

private:
    struct Lane {
        blake3::Tree tree;
        // The chunk being fed in the lanes: its chaining value and blocks.
        std::array<std::uint32_t, 8> cv;
        std::uint32_t blocks;
        // The tree takes the rest of the message alone.
        bool alone;
        // The run is the message's last block, `lastLength` bytes of it the
        // message's; `rooted`: it is the root's too.
        bool last;
        bool rooted;
        std::uint32_t lastLength;
        std::array<std::uint8_t, 64> block;  // the last block, padded with zeros
        blake3::Node root;
        // The parent being compressed, and its chaining value.
        blake3::Node parent;
        std::array<std::uint32_t, 8> parentCV;
    };

    void Reset(std::size_t lane) override;
    void Compress(std::span<const std::size_t> lanes, std::size_t count) override;
    void End(std::size_t lane, const std::uint8_t* tail, std::size_t size, std::uint64_t total) override;
    bool Direct(std::size_t lane, const std::uint8_t* bytes, std::size_t size, bool last) override;
    // Compresses the parents that the trees of `joining` want, those of all
    // the lanes side by side, until none wants one.
    void Join(std::vector<std::size_t>& joining);

    engines::Family<engines::BLAKE3Lanes>& family_;
    const engines::BLAKE3Lanes& separate_;
    blake3::Ways (*ways_)() noexcept;
    std::vector<Start> starts_;
    std::vector<Lane> lanes_;
    // Scratch of Compress.
    std::vector<engines::BLAKE3Lane> table_;
    std::vector<std::size_t> joining_;
};

}  // namespace digest::lanes
