// BLAKE2b and BLAKE2s (RFC 7693), with any output length in whole bytes (1
// to 64 and 1 to 32) and an optional key (up to 64 and 32 bytes): digests
// of memory, strings, streams and files, in one call or incrementally, and
// their hexadecimal text.
//
// A digest is asked for by its function, its length in bits and its key:
//   digest::MemoryBLAKE2(digest::TBLAKE2HashSize::BLAKE2b, data, size, 256);        // b2sum -l 256
//   digest::MemoryBLAKE2(digest::TBLAKE2HashSize::BLAKE2s, data, size, 0, key);     // 256 bits, keyed
// A length of 0 asks for the function's full length (512 or 256 bits), as
// b2sum's does.
#pragma once

#include "digest/cxx20.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "digest/export.h"
#include "digest/hash_sizes.h"
#include "digest/stream.h"

namespace digest {

// The chaining value h and the byte counter t (low word first) of one of
// the functions.
template <class W>
struct TBLAKE2Words {
    std::array<W, 8> H;
    std::array<W, 2> T;
};

// The largest block (BLAKE2b's), in bytes.
inline constexpr std::size_t kMaxBLAKE2Block = 128;

// A running digest at a block boundary; copying it forks the computation.
// Made by InitialBLAKE2State. With a key, the key's block (the key padded
// with zeros to a block) is the message's first block; it waits in KeyBlock
// until more of the message comes, for with an empty message it is the last
// block, which BLAKE2 compresses differently.
struct TBLAKE2State {
    TBLAKE2HashSize HashSize = TBLAKE2HashSize::BLAKE2b;
    std::uint32_t HashBits = 0;   // output length in bits
    std::uint32_t BlockSize = 0;  // 128 or 64 bytes
    bool KeyPending = false;
    std::array<std::uint8_t, kMaxBLAKE2Block> KeyBlock{};
    TBLAKE2Words<std::uint64_t> Words64{};  // BLAKE2b's
    TBLAKE2Words<std::uint32_t> Words32{};  // BLAKE2s's
};

// A digest: a value that owns its HashBits / 8 bytes.
struct TBLAKE2Hash {
    TBLAKE2HashSize HashSize = TBLAKE2HashSize::BLAKE2b;
    std::uint32_t HashBits = 0;
    std::vector<std::uint8_t> Data;
};

struct TBLAKE2ContextRecord {
    TBLAKE2State State;
    // The message's bytes not yet compressed: 1 to BlockSize of them once
    // any came (the last block waits for the end of the message).
    std::uint32_t Buffered;
    std::uint8_t Buffer[kMaxBLAKE2Block];
};
// Owns its record: FinalBLAKE2 frees it and leaves the handle null; a handle
// dropped without FinalBLAKE2 frees the record itself.
using TBLAKE2Context = std::unique_ptr<TBLAKE2ContextRecord>;

// Bytes per block of a function: 128 (BLAKE2b) or 64 (BLAKE2s).
DIGEST_API std::uint32_t GetBlockSize(TBLAKE2HashSize HashSize);
// A fresh state. HashBits: a multiple of 8 up to 512 (BLAKE2b) or 256
// (BLAKE2s), 0 for that full length; Key: up to 64 or 32 bytes, empty for
// the unkeyed digest. Anything else raises Exception.
DIGEST_API TBLAKE2State InitialBLAKE2State(TBLAKE2HashSize HashSize, std::uint32_t HashBits,
                                           std::string_view Key = {});

// Two upper-case hexadecimal digits per byte.
DIGEST_API std::string BLAKE2ToStr(const TBLAKE2Hash& Hash);
// The length is taken from the text: its length rounded down to an even
// number of digits, at least one byte and at most the function's full
// length (a longer text keeps its last digits).
DIGEST_API TBLAKE2Hash StrToBLAKE2(TBLAKE2HashSize HashSize, const std::string& Str);
// On failure returns false and leaves Hash without bytes (HashBits 0).
DIGEST_API bool TryStrToBLAKE2(TBLAKE2HashSize HashSize, const std::string& Str, TBLAKE2Hash& Hash);
DIGEST_API TBLAKE2Hash StrToBLAKE2Def(TBLAKE2HashSize HashSize, const std::string& Str, const TBLAKE2Hash& Default);
// The bytes compared in order as unsigned values, then the lengths (the
// longer digest the greater), with the sign of the word units' Compare: -1
// when A is the greater.
DIGEST_API int CompareBLAKE2(const TBLAKE2Hash& A, const TBLAKE2Hash& B);
// Equal function, length and bytes.
DIGEST_API bool SameBLAKE2(const TBLAKE2Hash& A, const TBLAKE2Hash& B);
// The bytes are in order already: a copy.
DIGEST_API TBLAKE2Hash BinaryCorrectBLAKE2(const TBLAKE2Hash& Hash);

// Whole blocks of the message, none of them its last: Size must be a
// multiple of State.BlockSize. BLAKE2 compresses a message's last block with
// a flag of its own, so a message whose length is a multiple of the block
// size keeps its last block for LastBufferBLAKE2.
DIGEST_API void BufferBLAKE2(TBLAKE2State& State, const void* Buffer, std::size_t Size);
// The message's final bytes, any number of them (at least one after
// BufferBLAKE2 took bytes: its last block is among them), on a copy of
// State: the digest.
DIGEST_API TBLAKE2Hash LastBufferBLAKE2(TBLAKE2State State, const void* Buffer, std::size_t Size);

DIGEST_API TBLAKE2Hash MemoryBLAKE2(TBLAKE2HashSize HashSize, const void* Buffer, std::size_t Size,
                                    std::uint32_t HashBits, std::string_view Key = {});
DIGEST_API TBLAKE2Hash StringBLAKE2(TBLAKE2HashSize HashSize, const std::string& Str, std::uint32_t HashBits,
                                    std::string_view Key = {});
// UTF-16 code units, low byte first.
DIGEST_API TBLAKE2Hash WideStringBLAKE2(TBLAKE2HashSize HashSize, const std::u16string& Str,
                                        std::uint32_t HashBits, std::string_view Key = {});
DIGEST_API TBLAKE2Hash AnsiStringBLAKE2(TBLAKE2HashSize HashSize, const std::string& Str, std::uint32_t HashBits,
                                        std::string_view Key = {});
// Count 0: the rest of the stream; negative: the whole stream from its start.
DIGEST_API TBLAKE2Hash StreamBLAKE2(TBLAKE2HashSize HashSize, TStream* Stream, std::uint32_t HashBits,
                                    std::int64_t Count, std::string_view Key = {});
DIGEST_API TBLAKE2Hash FileBLAKE2(TBLAKE2HashSize HashSize, const std::string& FileName, std::uint32_t HashBits,
                                  std::string_view Key = {});

DIGEST_API TBLAKE2Context InitBLAKE2(TBLAKE2HashSize HashSize, std::uint32_t HashBits, std::string_view Key = {});
DIGEST_API void UpdateBLAKE2(TBLAKE2Context& Context, const void* Buffer, std::size_t Size);
DIGEST_API TBLAKE2Hash FinalBLAKE2(TBLAKE2Context& Context, const void* Buffer, std::size_t Size);
DIGEST_API TBLAKE2Hash FinalBLAKE2(TBLAKE2Context& Context);

DIGEST_API TBLAKE2Hash BLAKE2_Hash(TBLAKE2HashSize HashSize, const void* Buffer, std::size_t Size,
                                   std::uint32_t HashBits, std::string_view Key = {});

}  // namespace digest
