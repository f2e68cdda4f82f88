// MD5 in sets of several digests (set_steps.h).
#include <algorithm>

#include "digest/engines/registry.h"
#include "digest/md5.h"
#include "digest/set_steps.h"

namespace digest {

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
    Lanes::Value};

}  // namespace digest
