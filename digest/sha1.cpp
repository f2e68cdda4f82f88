// The SHA-1 entry points, from the shared word-unit family; the compression
// comes from the SHA-1 engine family.
#include "digest/sha1.h"

#include "digest/core/word_unit_definitions.h"
#include "digest/engines/registry.h"

namespace digest {

void SHA1Traits::Compress(TSHA1Hash& hash, const std::uint8_t* blocks, std::size_t count) noexcept {
    engines::sha1.Run()(hash.Words.data(), blocks, count);
}

namespace {

// Text is parsed one word (eight digits) at a time.
struct SHA1Unit {
    using Traits = SHA1Traits;
    static constexpr TSHA1Hash kInitial = InitialSHA1State;
    static constexpr std::size_t kParseGroupDigits = 8;
};

}  // namespace

DIGEST_DEFINE_WORD_UNIT_ENTRY_POINTS(SHA1, TSHA1Hash, TSHA1Context, SHA1Unit)

}  // namespace digest
