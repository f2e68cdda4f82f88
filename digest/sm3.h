// SM3 (GB/T 32905): digests of memory, strings, streams and files, in one
// call or incrementally, and their hexadecimal text.
#pragma once

#include "digest/cxx20.h"

#include <array>
#include <cstdint>

#include "digest/core/word_unit.h"

namespace digest {

// The eight words A to H, held as numbers: the chaining value and the
// digest. The digest bytes are the words in order, each most significant
// byte first, so CompareSM3 compares the words as numbers.
struct TSM3Hash {
    std::array<std::uint32_t, 8> Words;
};
using PSM3Hash = TSM3Hash*;

// The initial value IV of GB/T 32905, section 4.1.
inline constexpr TSM3Hash InitialSM3State{
    {0x7380166Fu, 0x4914B2B9u, 0x172442D7u, 0xDA8A0600u, 0xA96F30BCu, 0x163138AAu, 0xE38DEE4Du, 0xB0FB0E4Eu}};

// SM3Traits with 64-byte blocks, a 64-bit length and big-endian words as
// SHA-256 has them, streams read in pieces of 1 MiB; TSM3ContextRecord,
// TSM3Context and the family of every unit named for SM3, SM3ToStr to
// SM3_Hash (see digest/core/word_unit.h).
DIGEST_WORD_UNIT(SM3, md::Layout<TSM3Hash, 64, 8, ByteOrder::Big, 1048576>);

}  // namespace digest
