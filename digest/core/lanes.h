// Many messages at once through the lanes engines (engines/registry.h): a
// scheduler keeps up to `slots` messages open, one per slot, and feeds the
// states of every open message together, one state per vector lane. A lane
// whose message ends is padded and finished on its own and its slot takes the
// next message at once; the others go on. Each engine call feeds every lane
// with blocks ready the number of blocks that all of them have.
//
// The scheduler knows neither where the bytes come from (a Source: memory, or
// files read in pieces) nor which digests are wanted (the Tracks: one per
// kind of state, MD5, SHA-1, the SHA-256 or SHA-512 sizes, the sponges, and
// BLAKE2 and BLAKE3 in core/blake_lanes.h). The units above start the states
// from their initial values and finish the digests from the tracks' final
// states.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "digest/core/merkle_damgard.h"
#include "digest/core/sponge.h"
#include "digest/engines/registry.h"

namespace digest::lanes {

// The bytes of a message at hand: `size` bytes at `data`, the message's bytes
// from `offset` on; `last` when they end the message.
struct Window {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::uint64_t offset = 0;
    bool last = false;
};

// Where the messages come from and where their digests go.
class Source {
public:
    virtual ~Source() = default;
    // Starts the next message in `slot` and gives its first bytes; false
    // when none is to start now. With `idle` (no message open in this
    // scheduler) it may wait for one, and false means that none is left.
    virtual bool Open(std::size_t slot, bool idle, Window& window) = 0;
    // The next bytes of the message in `slot`, after those of the window
    // given last; its last `keep` bytes (at most a block of any track) are
    // not yet consumed and come first in the new window. False when the
    // message cannot be read on: the slot is then free.
    virtual bool Next(std::size_t slot, std::size_t keep, Window& window) = 0;
    // Every track has fed the whole message in `slot`; its final states are
    // in the tracks until the slot takes another message.
    virtual void Close(std::size_t slot) = 0;
};

// One kind of state of every message, as many per slot as the set wants
// (two SHA-256 sizes, one sponge per rate), each in a lane of its own.
class Track {
public:
    virtual ~Track() = default;

    // The lanes of a new message in `slot`, from their initial values.
    void Start(std::size_t slot);
    // The message in `slot` has new bytes.
    void Take(std::size_t slot, const Window& window);
    // Feeds every lane that has blocks ready with as many blocks as all of
    // them have; lanes whose bytes run out are padded or wait for more.
    void Step();

    // Whether the message in `slot` is fed whole.
    bool Finished(std::size_t slot) const;
    // Whether the lanes of `slot` need the message's next bytes (or are
    // finished).
    bool Waiting(std::size_t slot) const;
    // Bytes at the end of the slot's window that a lane has not consumed.
    std::size_t Unused(std::size_t slot) const;

protected:
    // How a track's lanes take the bytes of their messages, beyond whole
    // blocks as soon as they have them.
    struct Rules {
        // The message's last block (its last 1 to a block of bytes, none for
        // an empty message) is held back until the message is known to end,
        // and comes to End: BLAKE2 and BLAKE3 compress it with flags of its
        // own. The bytes held stay unconsumed in the window.
        bool holdLast = false;
        // A run of blocks never crosses a multiple of `segment` bytes of the
        // message (BLAKE3's chunks, whose first and last blocks carry flags
        // of their own); 0: runs go as far as the bytes do.
        std::size_t segment = 0;
    };

    // For each of `slots` messages a lane of each of the block sizes given.
    Track(std::size_t slots, std::vector<std::size_t> blockSizes);
    Track(std::size_t slots, std::vector<std::size_t> blockSizes, Rules rules);

    // A lane's state back to its initial value.
    virtual void Reset(std::size_t lane) = 0;
    // Feeds `count` blocks to each of the lanes, from their run pointers.
    virtual void Compress(std::span<const std::size_t> lanes, std::size_t count) = 0;
    // The message bytes of a lane have ended with `size` bytes at `tail`
    // (fewer than a block; with holdLast its last block, 1 to a block of
    // bytes, or none for an empty message; none after Direct took them),
    // `total` bytes in all: SetRun() to its padding or last blocks, or keep
    // the tail for the finish and return. The tail stays where it is until
    // the slot's message is closed.
    virtual void End(std::size_t lane, const std::uint8_t* tail, std::size_t size, std::uint64_t total) = 0;
    // Offers a lane the `size` bytes of its message at hand, at `bytes`
    // (`last`: they end the message), to take at once outside the lanes: a
    // long message that the track's unit hashes faster alone (BLAKE3's
    // chunks side by side). Returns whether it took them all; by default it
    // takes none.
    virtual bool Direct(std::size_t lane, const std::uint8_t* bytes, std::size_t size, bool last);

    void SetRun(std::size_t lane, const std::uint8_t* blocks, std::size_t count);
    const std::uint8_t* Run(std::size_t lane) const { return lanes_[lane].run; }
    std::size_t PerSlot() const { return blockSizes_.size(); }

private:
    enum class Phase { Message, Padding, Done };
    struct Lane {
        Phase phase = Phase::Done;
        std::uint64_t consumed = 0;  // message bytes fed
        const std::uint8_t* run = nullptr;
        std::size_t blocks = 0;      // blocks ready at `run`
    };

    // A lane whose run is used up: its next blocks in the window, its
    // padding, or nothing until the next window.
    void Settle(std::size_t lane);

    std::vector<std::size_t> blockSizes_;  // of each lane of a slot
    Rules rules_;
    std::vector<Lane> lanes_;              // slot * PerSlot() + i
    std::vector<Window> windows_;          // by slot
    std::vector<std::size_t> ready_;       // scratch of Step
};

// The states of a Merkle-Damgard function under traits T (merkle_damgard.h):
// `initial.size()` states per message, fed by the lanes engine family
// `family`, or by `separate` (one message after another) when fewer lanes
// have blocks than the family's engine needs to pay, padded by the
// construction's own padding.
template <class T, class Lanes>
class MerkleDamgardTrack final : public Track {
public:
    using Hash = typename T::Hash;
    static constexpr std::size_t kBlock = T::kBlockSize;

    MerkleDamgardTrack(engines::Family<Lanes>& family, const Lanes& separate, std::size_t slots,
                       std::vector<Hash> initial)
        : Track(slots, std::vector<std::size_t>(initial.size(), kBlock)),
          family_(family),
          separate_(separate),
          initial_(std::move(initial)),
          states_(slots * initial_.size()),
          padding_(slots * initial_.size()) {}

    // The state of the slot's i-th lane: the digest once Finished(slot).
    const Hash& State(std::size_t slot, std::size_t i) const { return states_[slot * PerSlot() + i]; }

private:
    using Word = typename decltype(Hash::Words)::value_type;

    void Reset(std::size_t lane) override { states_[lane] = initial_[lane % PerSlot()]; }

    void Compress(std::span<const std::size_t> lanes, std::size_t count) override {
        const Lanes engine = family_.Run();
        const std::size_t fewest = engines::Fewest(engine);
        std::array<Word*, kMaxWidth> states;
        std::array<const std::uint8_t*, kMaxWidth> runs;
        const std::size_t width = std::min(engine.width, kMaxWidth);
        for (std::size_t first = 0; first < lanes.size(); first += width) {
            const std::size_t n = std::min(width, lanes.size() - first);
            for (std::size_t i = 0; i < n; ++i) {
                states[i] = states_[lanes[first + i]].Words.data();
                runs[i] = Run(lanes[first + i]);
            }
            (n < fewest ? separate_ : engine).run(states.data(), runs.data(), n, count);
        }
    }

    void End(std::size_t lane, const std::uint8_t* tail, std::size_t size, std::uint64_t total) override {
        std::uint8_t(&blocks)[2 * kBlock] = padding_[lane].bytes;
        const std::size_t padded = md::Construction<T>::Pad(blocks, tail, size, md::BitLength::OfBytes(total));
        SetRun(lane, blocks, padded / kBlock);
    }

    static constexpr std::size_t kMaxWidth = 64;
    struct Padding {
        std::uint8_t bytes[2 * kBlock];
    };

    engines::Family<Lanes>& family_;
    const Lanes& separate_;
    std::vector<Hash> initial_;
    std::vector<Hash> states_;
    std::vector<Padding> padding_;
};

// Keccak sponges of the given rates, one of each per message, fed by the
// several-sponge engine family. A rate that serves variants of one padding
// byte (`paddings`, 0 where its variants differ) has the last block of its
// message padded here and absorbed in the lanes like the others; otherwise
// the sponge keeps the tail of its message (fewer bytes than its rate) for
// the finish, which pads by the rules of each variant.
class SpongeTrack final : public Track {
public:
    SpongeTrack(engines::Family<engines::Sponges>& family, std::size_t slots,
                std::vector<std::size_t> rates, std::vector<std::uint8_t> paddings);

    const sponge::Lanes& State(std::size_t slot, std::size_t i) const { return states_[slot * PerSlot() + i]; }
    // Whether the sponges of rate i absorb their padded last block here, so
    // that the finish only squeezes.
    bool Padded(std::size_t i) const { return paddings_[i] != 0; }
    // The bytes of the message after the last whole block, once Finished(),
    // for a rate not Padded().
    std::span<const std::uint8_t> Tail(std::size_t slot, std::size_t i) const {
        return tails_[slot * PerSlot() + i];
    }

private:
    void Reset(std::size_t lane) override;
    void Compress(std::span<const std::size_t> lanes, std::size_t count) override;
    void End(std::size_t lane, const std::uint8_t* tail, std::size_t size, std::uint64_t total) override;

    engines::Family<engines::Sponges>& family_;
    std::vector<std::size_t> rates_;       // of each lane of a slot
    std::vector<std::uint8_t> paddings_;   // of each lane of a slot
    std::vector<sponge::Lanes> states_;
    std::vector<std::span<const std::uint8_t>> tails_;
    std::vector<std::array<std::uint8_t, sponge::kMaxRate>> last_;  // the padded last blocks
    // Scratch of Compress: the arguments of the engine call.
    std::vector<std::uint64_t*> lanePointers_;
    std::vector<const std::uint8_t*> runs_;
    std::vector<std::size_t> laneRates_;
};

// Runs every message of `source` through the tracks, up to `slots` at once.
void Schedule(Source& source, std::span<Track* const> tracks, std::size_t slots);

}  // namespace digest::lanes
