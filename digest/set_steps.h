// How each digest of the catalogue runs in a set of several (multi.h, one
// pass; lanes.h, many messages): its unit's steps, to which its catalogue
// row points. The set plan (core/set_plan.h) gives every distinct state the
// set needs its place; the one pass and the lanes then start, feed and
// finish the states only through these steps, so that neither knows a unit.
//
// A unit whose digests run in sets defines one TDigestSteps per function
// (one kind of running state: MD5, SHA-1, the SHA-256 sizes, the SHA-512
// sizes, the sponges, BLAKE2b, BLAKE2s, ...) in a source of its own
// (md5_in_sets.cpp, ...), declares it in unit_steps.h and names it in its catalogue
// rows (catalogue.cpp).
// Internal to the library: not installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "digest/core/fused.h"
#include "digest/core/lanes.h"
#include "digest/core/set_plan.h"
#include "digest/multi_set.h"
#include "digest/stream.h"
#include "digest/unit_steps.h"

namespace digest {

struct TDigestSteps {
    // The state a request reads: requests of the same steps and key share
    // one (the plan's key).
    std::uint32_t (*Key)(const TMultiRequest& request);

    // ---- One pass (core/fused.h) ----
    // Gives a state of the given key its place in the groups of `state`,
    // started from the unit's initial value; returns what Finish needs to
    // find it.
    std::size_t (*Place)(fused::State& state, std::uint32_t key);
    // The request's value once the whole message was fed (state.length
    // bytes), from its state and the bytes its group holds.
    TMultiValue (*Finish)(const fused::State& state, std::size_t place, const TMultiRequest& request);

    // ---- Lanes (core/lanes.h) ----
    // How many messages at once the function's chosen engine takes.
    std::size_t (*Width)();
    // The track of the function's states: `function.states` lanes for each
    // of `slots` messages, in the plan's order; `requests` the set's.
    std::unique_ptr<lanes::Track> (*Track)(const plan::Function& function, const std::vector<TMultiRequest>& requests,
                                           std::size_t slots);
    // The request's value of the message that the track has fed whole in
    // `slot`, from the track's state `state` (the plan's index).
    TMultiValue (*FinishLane)(const lanes::Track& track, std::size_t slot, std::size_t state,
                              const TMultiRequest& request);

    // ---- One message over threads ----
    // For a function whose own tree spreads one message over threads
    // (BLAKE3): the request's value of up to `count` bytes of the stream (as
    // StreamMulti counts them), read and hashed by `threads` threads. Null
    // for the others: the one pass spreads the digests of a set over
    // threads, never one digest.
    TMultiValue (*ReadSpread)(TStream& stream, std::int64_t count, unsigned threads,
                              const TMultiRequest& request) = nullptr;
};

// The functions of the units are declared in unit_steps.h.

namespace steps {

// The steps of a request.
inline const TDigestSteps& Of(const TMultiRequest& request) { return *request.Digest->Steps; }

// The set's plan: each request's function and key.
plan::Plan PlanOf(const std::vector<TMultiRequest>& requests);

// The lanes of a Merkle-Damgard function under traits T, whose states are
// started from `initial(key)` for the plan's keys, fed by the lanes family
// `Family` (`Separate` for fewer messages than its vector engine pays for).
template <class T, class Lanes, engines::Family<Lanes>& Family, const Lanes& Separate,
          typename T::Hash (*Initial)(std::uint32_t key)>
struct MerkleDamgardLanes {
    using Track = lanes::MerkleDamgardTrack<T, Lanes>;

    static std::size_t Width() { return Family.Run().width; }

    static std::unique_ptr<lanes::Track> Make(const plan::Function& function, const std::vector<TMultiRequest>&,
                                              std::size_t slots) {
        std::vector<typename T::Hash> initial;
        for (const plan::State& state : function.states) initial.push_back(Initial(state.key));
        return std::make_unique<Track>(Family, Separate, slots, std::move(initial));
    }

    // The state of the message in `slot`, padded in its lane: the digest.
    static const typename T::Hash& State(const lanes::Track& track, std::size_t slot, std::size_t state) {
        return static_cast<const Track&>(track).State(slot, state);
    }
    // The same as a request's value, for a unit whose value is that state.
    static TMultiValue Value(const lanes::Track& track, std::size_t slot, std::size_t state, const TMultiRequest&) {
        return State(track, slot, state);
    }
};

// A function of one state: every request reads it.
inline std::uint32_t OneState(const TMultiRequest&) { return 0; }

// A function whose states are running states of its unit that take any
// number of bytes at a time: in the one pass a group of its own (one per
// function), in the lanes a track whose lanes are fed every byte of their
// messages' windows. Ops gives:
//   using Context = ...;   a copyable running state
//   static Context Start(std::uint32_t key);   a state of the plan's key
//   static void Feed(Context&, const std::uint8_t* bytes, std::size_t size);
//   static TMultiValue Finish(const Context&, const TMultiRequest&);
//                          the request's value, the state left as it was
//   static constexpr std::size_t kWidth;   messages side by side in the lanes
//                          (where the lanes use the track below)
template <class Ops>
struct ContextSteps {
    using Context = typename Ops::Context;

    class Group final : public fused::OwnGroup {
    public:
        explicit Group(const fused::Families& families) : OwnGroup(families, Kind()) {}
        // An address of this function's own (Ops, in its unit's source,
        // gives this type internal linkage: one per function).
        static const void* Kind() noexcept {
            static constexpr char kKind = 0;
            return &kKind;
        }
        std::vector<Context> contexts;

        void Feed(const std::uint8_t* data, std::size_t size) override {
            for (Context& context : contexts) Ops::Feed(context, data, size);
        }
        std::unique_ptr<fused::OwnGroup> Clone() const override { return std::make_unique<Group>(*this); }
    };

    class Track final : public lanes::Track {
    public:
        Track(std::vector<std::uint32_t> keys, std::size_t slots)
            : lanes::Track(slots, std::vector<std::size_t>(keys.size(), 1)), keys_(std::move(keys)) {
            contexts_.reserve(slots * keys_.size());
            for (std::size_t i = 0; i < slots * keys_.size(); ++i) contexts_.push_back(Ops::Start(keys_[i % keys_.size()]));
        }
        const Context& State(std::size_t slot, std::size_t i) const { return contexts_[slot * PerSlot() + i]; }

    private:
        void Reset(std::size_t lane) override { contexts_[lane] = Ops::Start(keys_[lane % PerSlot()]); }
        void Compress(std::span<const std::size_t> lanes, std::size_t count) override {
            for (std::size_t lane : lanes) Ops::Feed(contexts_[lane], Run(lane), count);
        }
        // Every byte went in: nothing is left to pad.
        void End(std::size_t, const std::uint8_t*, std::size_t, std::uint64_t) override {}

        std::vector<std::uint32_t> keys_;
        std::vector<Context> contexts_;
    };

    static std::size_t Place(fused::State& state, std::uint32_t key) {
        Group& group = state.Own<Group>([&] { return std::make_unique<Group>(state.block64.families); });
        group.contexts.push_back(Ops::Start(key));
        return group.contexts.size() - 1;
    }
    static TMultiValue Finish(const fused::State& state, std::size_t place, const TMultiRequest& request) {
        return Ops::Finish(state.Own<Group>().contexts[place], request);
    }
    static std::size_t Width() { return Ops::kWidth; }
    static std::unique_ptr<lanes::Track> MakeTrack(const plan::Function& function, const std::vector<TMultiRequest>&,
                                                   std::size_t slots) {
        std::vector<std::uint32_t> keys;
        for (const plan::State& state : function.states) keys.push_back(state.key);
        return std::make_unique<Track>(std::move(keys), slots);
    }
    static TMultiValue FinishLane(const lanes::Track& track, std::size_t slot, std::size_t state,
                                  const TMultiRequest& request) {
        return Ops::Finish(static_cast<const Track&>(track).State(slot, state), request);
    }

    static constexpr TDigestSteps Steps(std::uint32_t (*key)(const TMultiRequest&)) {
        return {key, Place, Finish, Width, MakeTrack, FinishLane};
    }
};

}  // namespace steps

}  // namespace digest
