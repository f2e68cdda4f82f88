// The MD5 entry points, from the shared word-unit family.
#include "digest/md5.h"

#include <algorithm>

#include "digest/core/word_unit_definitions.h"
#include "digest/engines/registry.h"
#include "digest/set_steps.h"

namespace digest {

// Compressed by the MD5 engine family; text is parsed a byte (two digits) at
// a time.
DIGEST_DEFINE_WORD_UNIT(MD5, engines::md5, InitialMD5State, 2)

// ---- In sets ------------------------------------------------------------

namespace {

TMD5Hash Initial(std::uint32_t) { return InitialMD5State; }

using Lanes = steps::MerkleDamgardLanes<MD5Traits, engines::Lanes32, engines::md5Lanes, engines::md5LanesSeparate,
                                        Initial>;

}  // namespace

// One state for every request: in the one pass among the 64-byte blocks, or
// beside the SHA-512 sizes (fused::State::Settle).
constexpr TDigestSteps kMD5Steps{
    steps::OneState,
    [](fused::State& state, std::uint32_t) -> std::size_t {
        state.block64.withMD5 = true;
        state.block64.md5 = InitialMD5State.Words;
        return 0;
    },
    [](const fused::State& state, std::size_t, const TMultiRequest&) -> TMultiValue {
        const fused::State::WordsAndTail md5 = state.MD5();
        TMD5Hash hash;
        std::copy_n(md5.words, hash.Words.size(), hash.Words.begin());
        return LastBufferMD5(hash, md5.tail, md5.size, state.length * 8);
    },
    Lanes::Width,
    Lanes::Make,
    [](const lanes::Track& track, std::size_t slot, std::size_t state, const TMultiRequest&) -> TMultiValue {
        return Lanes::State(track, slot, state);
    }};

}  // namespace digest
