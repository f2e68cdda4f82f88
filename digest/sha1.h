// SHA-1 (FIPS 180-4): digests of memory, strings, streams and files, in one
// call or incrementally, and their hexadecimal text.
#pragma once

#include "digest/cxx20.h"

#include <array>
#include <cstdint>

#include "digest/core/word_unit.h"

namespace digest {

// H0 to H4, held as numbers: the chaining value and the digest. The digest
// bytes are the words in order, each most significant byte first, so
// CompareSHA1 compares the words as numbers.
struct TSHA1Hash {
    std::array<std::uint32_t, 5> Words;
};
using PSHA1Hash = TSHA1Hash*;

inline constexpr TSHA1Hash InitialSHA1State{
    {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u}};

// SHA1Traits with 64-byte blocks, a 64-bit length, big-endian words and
// streams read in pieces of 4096 bytes; TSHA1ContextRecord, TSHA1Context and
// the family of every unit named for SHA-1, SHA1ToStr to SHA1_Hash (see
// digest/core/word_unit.h).
DIGEST_WORD_UNIT(SHA1, md::Layout<TSHA1Hash, 64, 8, ByteOrder::Big, 4096>);

}  // namespace digest
