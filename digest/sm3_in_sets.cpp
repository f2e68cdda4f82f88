// SM3 in sets of several digests (set_steps.h): in the one pass a running
// state of its own, fed by the SM3 engine family; in the lanes the SM3 lanes
// engines, one message per lane.
#include <algorithm>

#include "digest/core/buffers.h"
#include "digest/engines/registry.h"
#include "digest/set_steps.h"
#include "digest/sm3.h"

namespace digest {

namespace {

TSM3Hash Initial(std::uint32_t) { return InitialSM3State; }

using Lanes = steps::MerkleDamgardLanes<SM3Traits, engines::Lanes32, engines::sm3Lanes, engines::sm3LanesSeparate,
                                        Initial>;

// The one pass's state: the chaining value, the bytes of the block not yet
// complete, and the length fed.
struct OnePass {
    struct Context {
        TSM3Hash hash = InitialSM3State;
        std::array<std::uint8_t, 64> buffer{};
        std::uint32_t buffered = 0;
        std::uint64_t length = 0;
    };
    static Context Start(std::uint32_t) { return {}; }
    static void Feed(Context& context, const std::uint8_t* bytes, std::size_t size) {
        core::FeedBlocks(context.buffer.data(), context.buffered, 64, bytes, size,
                         [&](const std::uint8_t* blocks, std::size_t count) {
                             engines::sm3.Run()(context.hash.Words.data(), blocks, count);
                         });
        context.length += size;
    }
    static TMultiValue Finish(const Context& context, const TMultiRequest&) {
        return LastBufferSM3(context.hash, context.buffer.data(), context.buffered, context.length * 8);
    }
};

using Pass = steps::ContextSteps<OnePass>;

}  // namespace

constexpr TDigestSteps kSM3Steps{steps::OneState, Pass::Place, Pass::Finish, Lanes::Width, Lanes::Make, Lanes::Value};

}  // namespace digest
