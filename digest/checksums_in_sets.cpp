// The checksums in sets of several digests (set_steps.h): a running state per
// checksum, fed every byte by its engine family.
#include "digest/checksum_states.h"
#include "digest/set_steps.h"

namespace digest {

namespace {

std::uint32_t Key(const TMultiRequest& request) { return request.Digest->Variant; }

struct ChecksumOps {
    struct Context {
        TChecksumKind kind;
        checksum::State state;
    };
    static Context Start(std::uint32_t key) {
        const auto kind = static_cast<TChecksumKind>(key);
        return {kind, checksum::Start(kind)};
    }
    static void Feed(Context& context, const std::uint8_t* bytes, std::size_t size) {
        checksum::Feed(context.kind, context.state, bytes, size);
    }
    static TMultiValue Finish(const Context& context, const TMultiRequest&) {
        return checksum::Finish(context.kind, context.state);
    }
    static constexpr std::size_t kWidth = 8;
};

}  // namespace

constexpr TDigestSteps kChecksumSteps = steps::ContextSteps<ChecksumOps>::Steps(Key);

}  // namespace digest
