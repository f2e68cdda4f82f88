// The SM3 entry points, from the shared word-unit family.
#include "digest/sm3.h"

#include "digest/core/word_unit_definitions.h"
#include "digest/engines/registry.h"

namespace digest {

// Compressed by the SM3 engine family; text is parsed a word (eight digits)
// at a time.
DIGEST_DEFINE_WORD_UNIT(SM3, engines::sm3, InitialSM3State, 8)

}  // namespace digest
