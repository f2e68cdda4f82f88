// The MD5 entry points, from the shared word-unit family; the compression
// comes from the MD5 engine family.
#include "digest/md5.h"

#include "digest/core/word_unit_definitions.h"
#include "digest/engines/registry.h"

namespace digest {

void MD5Traits::Compress(TMD5Hash& hash, const std::uint8_t* blocks, std::size_t count) noexcept {
    engines::md5.Run()(hash.Words.data(), blocks, count);
}

namespace {

struct MD5Unit {
    using Traits = MD5Traits;
    static constexpr TMD5Hash kInitial = InitialMD5State;
    // The text is parsed one byte (two digits) at a time.
    static constexpr std::size_t kParseGroupDigits = 2;
};

}  // namespace

DIGEST_DEFINE_WORD_UNIT_ENTRY_POINTS(MD5, TMD5Hash, TMD5Context, MD5Unit)

}  // namespace digest
