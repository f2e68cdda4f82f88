// BLAKE3 in sets of several digests (set_steps.h): a running context of the
// unit per output length, fed every byte.
#include "digest/blake3.h"
#include "digest/set_steps.h"

namespace digest {

namespace {

std::uint32_t Key(const TMultiRequest& request) { return request.HashBits; }

struct BLAKE3Ops {
    // The unit's context, copied as a whole.
    struct Context {
        TBLAKE3Context context;
        explicit Context(TBLAKE3Context started) : context(std::move(started)) {}
        Context(const Context& other) : context(CopyBLAKE3(other.context)) {}
        Context(Context&&) = default;
        Context& operator=(const Context& other) {
            context = CopyBLAKE3(other.context);
            return *this;
        }
        Context& operator=(Context&&) = default;
    };
    static Context Start(std::uint32_t key) { return Context(InitBLAKE3(TBLAKE3Mode::Hash, key)); }
    static void Feed(Context& context, const std::uint8_t* bytes, std::size_t size) {
        UpdateBLAKE3(context.context, bytes, size);
    }
    static TMultiValue Finish(const Context& context, const TMultiRequest&) {
        TBLAKE3Context copy = CopyBLAKE3(context.context);
        return FinalBLAKE3(copy);
    }
    static constexpr std::size_t kWidth = 8;
};

}  // namespace

constexpr TDigestSteps kBLAKE3Steps = steps::ContextSteps<BLAKE3Ops>::Steps(Key);

}  // namespace digest
