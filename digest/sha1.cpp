// The SHA-1 entry points, from the shared word-unit family.
#include "digest/sha1.h"

#include "digest/core/word_unit_definitions.h"
#include "digest/engines/registry.h"

namespace digest {

// Compressed by the SHA-1 engine family; text is parsed a word (eight
// digits) at a time.
DIGEST_DEFINE_WORD_UNIT(SHA1, engines::sha1, InitialSHA1State, 8)

}  // namespace digest
