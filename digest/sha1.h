// SHA-1 (FIPS 180-4): digests of memory, strings, streams and files, in one
// call or incrementally, and their hexadecimal text.
#pragma once

#include <array>
#include <cstdint>

#include "digest/core/merkle_damgard.h"
#include "digest/core/word_unit.h"
#include "digest/export.h"

namespace digest {

// H0 to H4, held as numbers: the chaining value and the digest. The digest
// bytes are the words in order, each most significant byte first.
struct TSHA1Hash {
    std::array<std::uint32_t, 5> Words;
};
using PSHA1Hash = TSHA1Hash*;

inline constexpr TSHA1Hash InitialSHA1State{
    {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u}};

// 64-byte blocks, a 64-bit length, big-endian words, streams read in pieces
// of 4096 bytes.
struct SHA1Traits : md::Layout<TSHA1Hash, 64, 8, ByteOrder::Big, 4096> {
    static constexpr const char* kBufferName = "BufferSHA1";
    DIGEST_API static void Compress(TSHA1Hash& hash, const std::uint8_t* blocks, std::size_t count) noexcept;
};

using TSHA1ContextRecord = md::ContextRecord<SHA1Traits>;
// Owns its record: FinalSHA1 frees it and leaves the handle null; a handle
// dropped without FinalSHA1 frees the record itself.
using TSHA1Context = md::Context<SHA1Traits>;

// The family of every unit, named for SHA-1 (SHA1ToStr to SHA1_Hash);
// digest/core/word_unit.h gives the signatures. CompareSHA1 compares the
// words as numbers, which with big-endian words is the order of the bytes.
DIGEST_WORD_UNIT_ENTRY_POINTS(SHA1, TSHA1Hash, TSHA1Context);

}  // namespace digest
