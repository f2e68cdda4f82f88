// The MD5 entry points, from the shared word-unit family.
#include "digest/md5.h"

#include "digest/core/word_unit_definitions.h"
#include "digest/engines/registry.h"

namespace digest {

// Compressed by the MD5 engine family; text is parsed a byte (two digits) at
// a time.
DIGEST_DEFINE_WORD_UNIT(MD5, engines::md5, InitialMD5State, 2)

}  // namespace digest
