// MD5 (RFC 1321): digests of memory, strings, streams and files, in one call
// or incrementally, and their hexadecimal text.
#pragma once

#include "digest/cxx20.h"

#include <array>
#include <cstdint>

#include "digest/core/word_unit.h"

namespace digest {

// RFC 1321's A, B, C, D: the chaining value and the digest. The digest bytes
// are the words in order, each least significant byte first.
struct TMD5Hash {
    std::array<std::uint32_t, 4> Words;
};
using PMD5Hash = TMD5Hash*;

inline constexpr TMD5Hash InitialMD5State{{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u}};

// MD5Traits (64-byte blocks, a 64-bit length, little-endian words, streams
// read in pieces of 1 MiB), TMD5ContextRecord, TMD5Context and the entry
// points MD5ToStr, StrToMD5, TryStrToMD5, StrToMD5Def, CompareMD5, SameMD5,
// BinaryCorrectMD5, BufferMD5, LastBufferMD5, MemoryMD5, StringMD5,
// WideStringMD5, AnsiStringMD5, StreamMD5, FileMD5, InitMD5, UpdateMD5,
// FinalMD5 and MD5_Hash; digest/core/word_unit.h gives their signatures.
DIGEST_WORD_UNIT(MD5, md::Layout<TMD5Hash, 64, 8, ByteOrder::Little, 1048576>);

}  // namespace digest
