// BLAKE3 in sets of several digests (set_steps.h): one state for every
// length, its root squeezed to each request's. In the one pass the unit's
// tree, fed every byte; in the lanes the BLAKE3 lanes engines, a message of a
// few chunks in a lane of its own, a longer one through its tree
// (core/blake_lanes.h).
#include <algorithm>

#include "digest/bits.h"
#include "digest/blake3.h"
#include "digest/core/blake3_tree.h"
#include "digest/core/blake_lanes.h"
#include "digest/core/byte_digest.h"
#include "digest/engines/blake3_constants.h"
#include "digest/engines/registry.h"
#include "digest/set_steps.h"

namespace digest {

namespace {

// The tree's way down: the chosen engines of the BLAKE3 families at the
// time of the call.
blake3::Ways Ways() noexcept {
    return {engines::blake3.Run(), engines::blake3Chunks.Run(), engines::blake3Parents.Run()};
}

// The request's value from the message's root: its output as long as asked
// for, or the first eight words of it where they are at hand.
TMultiValue Value(const TMultiRequest& request, const blake3::Node& root, const std::uint32_t* words) {
    const std::uint32_t bits = request.HashBits != 0 ? request.HashBits : request.Digest->DefaultBits;
    TBLAKE3Hash hash{TBLAKE3Mode::Hash, bits, bytes::Allocate(bits / 8)};
    if (words != nullptr && hash.Data.size() == 32) {
        for (std::size_t i = 0; i < 8; ++i) StoreWord<std::uint32_t, ByteOrder::Little>(hash.Data.data() + 4 * i, words[i]);
    } else {
        root.Squeeze(engines::blake3.Run(), hash.Data.data(), hash.Data.size());
    }
    return hash;
}

// The plain hash: the initial value as its key words, no flags.
struct OnePass {
    using Context = blake3::Tree;
    static Context Start(std::uint32_t) {
        blake3::Tree tree{};
        tree.Start(engines::kBLAKE3IV, 0);
        return tree;
    }
    static void Feed(Context& tree, const std::uint8_t* bytes, std::size_t size) { tree.Update(bytes, size, Ways()); }
    static TMultiValue Finish(const Context& tree, const TMultiRequest& request) {
        return Value(request, tree.Finish(Ways()), nullptr);
    }
};
using Pass = steps::ContextSteps<OnePass>;

using Track = lanes::BLAKE3Track;

std::size_t Width() { return engines::blake3Lanes.Run().width; }

std::unique_ptr<lanes::Track> MakeTrack(const plan::Function& function, const std::vector<TMultiRequest>&,
                                        std::size_t slots) {
    Track::Start start;
    std::copy(std::begin(engines::kBLAKE3IV), std::end(engines::kBLAKE3IV), start.key.begin());
    return std::make_unique<Track>(engines::blake3Lanes, engines::blake3LanesSeparate, Ways, slots,
                                   std::vector<Track::Start>(function.states.size(), start));
}

TMultiValue FinishLane(const lanes::Track& track, std::size_t slot, std::size_t state, const TMultiRequest& request) {
    const Track& lanes = static_cast<const Track&>(track);
    return Value(request, lanes.Root(slot, state), lanes.RootWords(slot, state));
}

// One message over threads: the tree reads its pieces in turn and hashes
// them side by side.
TMultiValue ReadSpread(TStream& stream, std::int64_t count, unsigned threads, const TMultiRequest& request) {
    blake3::Tree tree{};
    tree.Start(engines::kBLAKE3IV, 0);
    return Value(request, tree.Read(stream, count, blake3::kSharedPiece, threads, Ways()), nullptr);
}

}  // namespace

constexpr TDigestSteps kBLAKE3Steps{steps::OneState, Pass::Place, Pass::Finish, Width, MakeTrack, FinishLane,
                                    ReadSpread};

}  // namespace digest
