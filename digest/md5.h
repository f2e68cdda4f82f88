// MD5 (RFC 1321): digests of memory, strings, streams and files, in one call
// or incrementally, and their hexadecimal text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "digest/bits.h"
#include "digest/merkle_damgard.h"
#include "digest/stream.h"

namespace digest {

// RFC 1321's A, B, C, D: the chaining value and the digest. The digest bytes
// are the words in order, each least significant byte first.
struct TMD5Hash {
    std::array<std::uint32_t, 4> Words;
};
using PMD5Hash = TMD5Hash*;

inline constexpr TMD5Hash InitialMD5State{{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u}};

struct MD5Traits {
    using Hash = TMD5Hash;
    static constexpr std::size_t kBlockSize = 64;
    static constexpr std::size_t kLengthBytes = 8;
    static constexpr ByteOrder kOrder = ByteOrder::Little;
    static constexpr std::size_t kPieceSize = 1048576;
    static constexpr const char* kBufferName = "BufferMD5";
    static void Compress(TMD5Hash& hash, const std::uint8_t* blocks, std::size_t count) noexcept;
};

using TMD5ContextRecord = md::ContextRecord<MD5Traits>;
// Owns its record: FinalMD5 frees it and leaves the handle null; a handle
// dropped without FinalMD5 frees the record itself.
using TMD5Context = md::Context<MD5Traits>;

std::string MD5ToStr(const TMD5Hash& Hash);
TMD5Hash StrToMD5(const std::string& Str);
bool TryStrToMD5(const std::string& Str, TMD5Hash& Hash);
TMD5Hash StrToMD5Def(const std::string& Str, const TMD5Hash& Default);
// -1 when A's digest bytes are the greater, +1 when B's are, 0 when equal.
int CompareMD5(const TMD5Hash& A, const TMD5Hash& B);
bool SameMD5(const TMD5Hash& A, const TMD5Hash& B);
TMD5Hash BinaryCorrectMD5(const TMD5Hash& Hash);

// Size must be a multiple of 64.
void BufferMD5(TMD5Hash& Hash, const void* Buffer, std::size_t Size);
TMD5Hash LastBufferMD5(TMD5Hash Hash, const void* Buffer, std::size_t Size,
                       std::uint64_t MessageLength);
TMD5Hash LastBufferMD5(TMD5Hash Hash, const void* Buffer, std::size_t Size);

TMD5Hash MemoryMD5(const void* Buffer, std::size_t Size);
TMD5Hash StringMD5(const std::string& Str);
TMD5Hash WideStringMD5(const std::u16string& Str);
TMD5Hash AnsiStringMD5(const std::string& Str);
// Count 0: the rest of the stream; negative: the whole stream from its start.
TMD5Hash StreamMD5(TStream* Stream, std::int64_t Count);
TMD5Hash FileMD5(const std::string& FileName);

TMD5Context InitMD5();
void UpdateMD5(TMD5Context& Context, const void* Buffer, std::size_t Size);
TMD5Hash FinalMD5(TMD5Context& Context, const void* Buffer, std::size_t Size);
TMD5Hash FinalMD5(TMD5Context& Context);

TMD5Hash MD5_Hash(const void* Buffer, std::size_t Size);

}  // namespace digest
