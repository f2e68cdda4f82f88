// SHA-1 (FIPS 180-4): digests of memory, strings, streams and files, in one
// call or incrementally, and their hexadecimal text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "digest/bits.h"
#include "digest/merkle_damgard.h"
#include "digest/stream.h"

namespace digest {

// H0 to H4, held as numbers: the chaining value and the digest. The digest
// bytes are the words in order, each most significant byte first.
struct TSHA1Hash {
    std::array<std::uint32_t, 5> Words;
};
using PSHA1Hash = TSHA1Hash*;

inline constexpr TSHA1Hash InitialSHA1State{
    {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u}};

struct SHA1Traits {
    using Hash = TSHA1Hash;
    static constexpr std::size_t kBlockSize = 64;
    static constexpr std::size_t kLengthBytes = 8;
    static constexpr ByteOrder kOrder = ByteOrder::Big;
    static constexpr std::size_t kPieceSize = 4096;
    static constexpr const char* kBufferName = "BufferSHA1";
    static void Compress(TSHA1Hash& hash, const std::uint8_t* blocks, std::size_t count) noexcept;
};

using TSHA1ContextRecord = md::ContextRecord<SHA1Traits>;
// Owns its record: FinalSHA1 frees it and leaves the handle null; a handle
// dropped without FinalSHA1 frees the record itself.
using TSHA1Context = md::Context<SHA1Traits>;

std::string SHA1ToStr(const TSHA1Hash& Hash);
TSHA1Hash StrToSHA1(const std::string& Str);
bool TryStrToSHA1(const std::string& Str, TSHA1Hash& Hash);
TSHA1Hash StrToSHA1Def(const std::string& Str, const TSHA1Hash& Default);
// -1 when A's words are the greater, +1 when B's are, 0 when equal.
int CompareSHA1(const TSHA1Hash& A, const TSHA1Hash& B);
bool SameSHA1(const TSHA1Hash& A, const TSHA1Hash& B);
TSHA1Hash BinaryCorrectSHA1(const TSHA1Hash& Hash);

// Size must be a multiple of 64.
void BufferSHA1(TSHA1Hash& Hash, const void* Buffer, std::size_t Size);
TSHA1Hash LastBufferSHA1(TSHA1Hash Hash, const void* Buffer, std::size_t Size,
                         std::uint64_t MessageLength);
TSHA1Hash LastBufferSHA1(TSHA1Hash Hash, const void* Buffer, std::size_t Size);

TSHA1Hash MemorySHA1(const void* Buffer, std::size_t Size);
TSHA1Hash StringSHA1(const std::string& Str);
TSHA1Hash WideStringSHA1(const std::u16string& Str);
TSHA1Hash AnsiStringSHA1(const std::string& Str);
// Count 0: the rest of the stream; negative: the whole stream from its start.
TSHA1Hash StreamSHA1(TStream* Stream, std::int64_t Count);
TSHA1Hash FileSHA1(const std::string& FileName);

TSHA1Context InitSHA1();
void UpdateSHA1(TSHA1Context& Context, const void* Buffer, std::size_t Size);
TSHA1Hash FinalSHA1(TSHA1Context& Context, const void* Buffer, std::size_t Size);
TSHA1Hash FinalSHA1(TSHA1Context& Context);

TSHA1Hash SHA1_Hash(const void* Buffer, std::size_t Size);

}  // namespace digest
