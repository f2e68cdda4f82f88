// The running states of several digests of one message, fed together:
// states that share their blocks are grouped, and each group hands its whole
// blocks to a fused engine family at once (engines/registry.h). What the
// groups hold is the states' raw words and the bytes of the block not yet
// complete; the units above place the states (by the set's plan,
// core/set_plan.h, through their steps, digest/set_steps.h), start them and
// finish the digests, and hand the groups their engine families (Families).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "digest/core/sponge_layout.h"
#include "digest/engines/registry.h"

namespace digest::fused {

// The engine families of the groups, handed down by the unit that feeds them
// (multi.cpp). Every call goes through the family's Run(), so that a forced
// engine applies from the next call.
struct Families {
    engines::Family<engines::CompressShared32>& sha256Shared;
    engines::Family<engines::CompressShared64>& sha512Shared;
    engines::Family<engines::Sponges>& keccakSponges;
    engines::Family<engines::KeccakAbsorb>& keccak;
    engines::Family<engines::CompressMixed32>& mixed;
    engines::Family<engines::CompressMD5WithSHA512>& md5WithSHA512;
};

// A set of states fed the same bytes, with a buffer for its incomplete
// block(s).
// Feeding never allocates, so that it cannot fail part-way.
class Group {
public:
    explicit Group(const Families& families) : families(families) {}
    virtual ~Group() = default;
    const Families& families;
    // Feeds any number of bytes.
    virtual void Feed(const std::uint8_t* data, std::size_t size) = 0;

protected:
    Group(const Group&) = default;
};

// Blocks of 64 bytes: MD5 and SHA-1 (each there or not) and up to two
// SHA-256 states (SHA-224, SHA-256).
class Block64 final : public Group {
public:
    using Group::Group;
    static constexpr std::size_t kBlock = 64;
    bool withMD5 = false;
    bool withSHA1 = false;
    std::array<std::uint32_t, 4> md5{};
    std::array<std::uint32_t, 5> sha1{};
    std::vector<std::array<std::uint32_t, 8>> sha256;
    std::array<std::uint8_t, kBlock> buffer{};
    std::uint32_t buffered = 0;

    bool Empty() const noexcept { return !withMD5 && !withSHA1 && sha256.empty(); }
    void Feed(const std::uint8_t* data, std::size_t size) override;
    void Compress(const std::uint8_t* blocks, std::size_t count);
};

// Blocks of 128 bytes: up to four SHA-512 states (the four sizes) and, as
// a pair whose chains fill what the other leaves idle, MD5 beside them (two
// of its blocks to one of theirs) where State::Settle puts it here.
class Block128 final : public Group {
public:
    using Group::Group;
    static constexpr std::size_t kBlock = 128;
    std::vector<std::array<std::uint64_t, 8>> sha512;
    bool withMD5 = false;
    std::array<std::uint32_t, 4> md5{};
    std::array<std::uint8_t, kBlock> buffer{};
    std::uint32_t buffered = 0;

    bool Empty() const noexcept { return sha512.empty(); }
    void Feed(const std::uint8_t* data, std::size_t size) override;
};

// Sponges of different rates over the same bytes, one per rate: the blocks
// that several of them have ready are absorbed together, laid out over the
// engine's lanes (core/sponge_layout.h).
class Sponges final : public Group {
public:
    using Group::Group;
    struct Sponge {
        std::size_t rate = 0;
        std::array<std::uint64_t, 25> lanes{};
        std::array<std::uint8_t, 200> buffer{};
        std::uint32_t buffered = 0;
    };
    std::vector<Sponge> sponges;

    // Adds a sponge of that rate, with the scratch Feed needs for it.
    void Add(std::size_t rate);
    bool Empty() const noexcept { return sponges.empty(); }
    void Feed(const std::uint8_t* data, std::size_t size) override;

private:
    // Scratch of Feed, one entry per sponge, taken by Add: the arguments of
    // the engine calls, and each sponge's next whole block in the bytes and
    // how many it has.
    std::vector<std::uint64_t*> lanes_;
    std::vector<const std::uint8_t*> blocks_;
    std::vector<std::size_t> rates_;
    std::vector<const std::uint8_t*> next_;
    std::vector<std::size_t> counts_;
    // The layout of the whole blocks over the engine's lanes.
    std::vector<sponge::Segment> segments_;
    std::vector<std::size_t> times_;
};

// A group of a unit's own (a unit whose states fit none of the groups
// above, the unit's steps make it: set_steps.h), copied whole with its
// states when the state is. Its kind, an address of its type's own, tells
// it from the other units' groups: their types, made in the units' sources,
// may bear the same name, and the run-time type information of some
// compilers compares types by name.
class OwnGroup : public Group {
public:
    OwnGroup(const Families& families, const void* kind) : Group(families), kind_(kind) {}
    const void* Kind() const noexcept { return kind_; }
    virtual std::unique_ptr<OwnGroup> Clone() const = 0;

private:
    const void* kind_;
};

// The groups spread over threads: thread i feeds the groups of bins[i].
struct Assignment {
    std::vector<std::vector<Group*>> bins;
};

// Spreads jobs of the given costs over up to `threads` bins (at least one,
// at most one per job): the costliest first, each into the least loaded bin
// (the first of equals), jobs of equal cost in their order. Returns the
// jobs' indices, bin by bin.
std::vector<std::vector<std::size_t>> Balance(std::span<const double> costs, unsigned threads);

// The groups of a state that hold states, in a fixed order; made without
// allocating.
struct GroupList {
    static constexpr std::size_t kMost = 16;
    std::array<Group*, kMost> items{};
    std::size_t count = 0;

    std::span<Group* const> Span() const noexcept { return {items.data(), count}; }
};

// Every group of a one-pass digest and the length fed so far.
class State {
public:
    explicit State(const Families& families) : block64(families), block128(families), sponges(families) {}
    State(const State& other);
    State& operator=(const State&) = delete;
    Block64 block64;
    Block128 block128;
    Sponges sponges;
    // The groups of units' own, at most GroupList::kMost - 3.
    std::vector<std::unique_ptr<OwnGroup>> others;
    std::uint64_t length = 0;

    // The group of a unit's own of type G (its kind G::Kind()), made (from
    // `make()`) when the state has none yet.
    template <class G, class Make>
    G& Own(Make&& make) {
        for (const std::unique_ptr<OwnGroup>& group : others) {
            if (group->Kind() == G::Kind()) return static_cast<G&>(*group);
        }
        others.push_back(make());
        return static_cast<G&>(*others.back());
    }
    // The state's group of type G, which its unit's steps have made.
    template <class G>
    const G& Own() const {
        const OwnGroup* own = nullptr;
        for (const std::unique_ptr<OwnGroup>& group : others) {
            if (group->Kind() == G::Kind()) own = group.get();
        }
        return static_cast<const G&>(*own);
    }

    // The groups that hold states, in a fixed order.
    GroupList Groups() noexcept;

    // Once every state is placed: MD5 joins the SHA-512 sizes as a pair
    // (Block128) where the set has both and the pair's own engine runs (not
    // its "separate" or "portable" fallback), costing little more than the
    // SHA-512 sizes alone.
    void Settle();

    // The MD5 state and the bytes after its last whole block, wherever it is.
    struct WordsAndTail {
        const std::uint32_t* words;
        const std::uint8_t* tail;
        std::size_t size;
    };
    WordsAndTail MD5() const noexcept;

    // Feeds every group, a cache-sized chunk at a time, so that each chunk is
    // read from memory once for all of them.
    void Feed(const void* data, std::size_t size);

    // Feeds the first part of the bytes (up to kProbe) timing each group, and
    // spreads the groups over up to `threads` bins by those times, the
    // slowest first into the least loaded; returns how much it fed.
    static constexpr std::size_t kProbe = 256 * 1024;
    std::size_t Measure(const void* data, std::size_t size, unsigned threads, Assignment& assignment);

    // Feeds the bytes with one thread per bin of the assignment, the calling
    // thread taking the first and any bin whose thread the system cannot
    // start. Every thread started is joined before it returns or raises
    // (std::bad_alloc while the threads start).
    void Feed(const void* data, std::size_t size, const Assignment& assignment);

};

}  // namespace digest::fused
