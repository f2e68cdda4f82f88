// SHA-1 in sets of several digests (set_steps.h).
#include "digest/engines/registry.h"
#include "digest/set_steps.h"
#include "digest/sha1.h"

namespace digest {

namespace {

TSHA1Hash Initial(std::uint32_t) { return InitialSHA1State; }

using Lanes = steps::MerkleDamgardLanes<SHA1Traits, engines::Lanes32, engines::sha1Lanes, engines::sha1LanesSeparate,
                                        Initial>;

}  // namespace

// One state for every request, in the one pass among the 64-byte blocks.
constexpr TDigestSteps kSHA1Steps{
    steps::OneState,
    [](fused::State& state, std::uint32_t) -> std::size_t {
        state.block64.withSHA1 = true;
        state.block64.sha1 = InitialSHA1State.Words;
        return 0;
    },
    [](const fused::State& state, std::size_t, const TMultiRequest&) -> TMultiValue {
        const fused::Block64& group = state.block64;
        return LastBufferSHA1(TSHA1Hash{group.sha1}, group.buffer.data(), group.buffered, state.length * 8);
    },
    Lanes::Width,
    Lanes::Make,
    Lanes::Value};

}  // namespace digest
