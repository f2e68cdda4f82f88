// BLAKE2b and BLAKE2s in sets of several digests (set_steps.h): a state per
// function and length, each the unit's running state, fed the message's
// blocks but its last, which waits for the finish.
#include "digest/blake2.h"
#include "digest/core/buffers.h"
#include "digest/set_steps.h"

namespace digest {

namespace {

// A state's key: the function and the length (0: the longest).
std::uint32_t Key(const TMultiRequest& request) { return request.Digest->Variant << 16 | request.HashBits; }

struct BLAKE2Ops {
    using Context = TBLAKE2ContextRecord;
    static Context Start(std::uint32_t key) {
        return {InitialBLAKE2State(static_cast<TBLAKE2HashSize>(key >> 16), key & 0xFFFF), 0, {}};
    }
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
    static constexpr std::size_t kWidth = 8;
};

}  // namespace

constexpr TDigestSteps kBLAKE2Steps = steps::ContextSteps<BLAKE2Ops>::Steps(Key);

}  // namespace digest
