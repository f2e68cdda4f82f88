// BLAKE2b and BLAKE2s in sets of several digests (set_steps.h), each a
// function of its own with a state per length: in the one pass the unit's
// running state, fed the message's blocks but its last, which waits for the
// finish; in the lanes the BLAKE2 lanes engines, one message per lane, the
// last block compressed in its lane once the message has ended
// (core/blake_lanes.h).
#include <cstring>

#include "digest/bits.h"
#include "digest/blake2.h"
#include "digest/core/blake_lanes.h"
#include "digest/core/buffers.h"
#include "digest/core/byte_digest.h"
#include "digest/engines/registry.h"
#include "digest/set_steps.h"

namespace digest {

namespace {

// A state's key: its length in bits (0 asks for the longest, the same
// state as the longest named).
std::uint32_t Key(const TMultiRequest& request) {
    return request.HashBits != 0 ? request.HashBits : request.Digest->DefaultBits;
}

// The facts of each function's steps.
template <class W>
struct Function;
template <>
struct Function<std::uint64_t> {
    static constexpr TBLAKE2HashSize kSize = TBLAKE2HashSize::BLAKE2b;
    static constexpr auto& kLanes = engines::blake2bLanes;
    static constexpr auto& kSeparate = engines::blake2bLanesSeparate;
    static const std::array<std::uint64_t, 8>& Initial(const TBLAKE2State& state) { return state.Words64.H; }
};
template <>
struct Function<std::uint32_t> {
    static constexpr TBLAKE2HashSize kSize = TBLAKE2HashSize::BLAKE2s;
    static constexpr auto& kLanes = engines::blake2sLanes;
    static constexpr auto& kSeparate = engines::blake2sLanesSeparate;
    static const std::array<std::uint32_t, 8>& Initial(const TBLAKE2State& state) { return state.Words32.H; }
};

template <class W>
struct Steps {
    using F = Function<W>;

    // ---- One pass ----
    struct Ops {
        using Context = TBLAKE2ContextRecord;
        static Context Start(std::uint32_t key) { return {InitialBLAKE2State(F::kSize, key), 0, {}}; }
        static void Feed(Context& context, const std::uint8_t* bytes, std::size_t size) {
            const std::size_t block = context.State.BlockSize;
            core::FeedBlocksHoldingLast(context.Buffer, context.Buffered, block, bytes, size,
                                        [&](const std::uint8_t* blocks, std::size_t count) {
                                            BufferBLAKE2(context.State, blocks, count * block);
                                        });
        }
        static TMultiValue Finish(const Context& context, const TMultiRequest&) {
            return LastBufferBLAKE2(context.State, context.Buffer, context.Buffered);
        }
    };
    using Pass = steps::ContextSteps<Ops>;

    // ---- Lanes ----
    using Track = lanes::BLAKE2Track<W>;

    static std::size_t Width() { return F::kLanes.Run().width; }

    static std::unique_ptr<lanes::Track> MakeTrack(const plan::Function& function, const std::vector<TMultiRequest>&,
                                                   std::size_t slots) {
        std::vector<typename Track::Start> starts;
        for (const plan::State& state : function.states) {
            starts.push_back({F::Initial(InitialBLAKE2State(F::kSize, state.key))});
        }
        return std::make_unique<Track>(F::kLanes, F::kSeparate, slots, std::move(starts));
    }

    // The digest: the first bytes of the chaining value, words low byte
    // first.
    static TMultiValue FinishLane(const lanes::Track& track, std::size_t slot, std::size_t state,
                                  const TMultiRequest& request) {
        const std::array<W, 8>& h = static_cast<const Track&>(track).State(slot, state);
        std::uint8_t bytes[sizeof h];
        for (std::size_t i = 0; i < h.size(); ++i) StoreWord<W, ByteOrder::Little>(bytes + i * sizeof(W), h[i]);
        const std::uint32_t bits = Key(request);
        TBLAKE2Hash hash{F::kSize, bits, bytes::Allocate(bits / 8)};
        std::memcpy(hash.Data.data(), bytes, hash.Data.size());
        return hash;
    }

    static constexpr TDigestSteps kSteps{Key, Pass::Place, Pass::Finish, Width, MakeTrack, FinishLane};
};

}  // namespace

constexpr TDigestSteps kBLAKE2bSteps = Steps<std::uint64_t>::kSteps;
constexpr TDigestSteps kBLAKE2sSteps = Steps<std::uint32_t>::kSteps;

}  // namespace digest
