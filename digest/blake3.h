// BLAKE3 with any output length in whole bytes (its output is extendable),
// in its three modes: the plain hash, the keyed hash (a 32-byte key) and
// key derivation (a context string, the message being the key material).
// Digests of memory, strings, streams and files, in one call or
// incrementally, and their hexadecimal text. A large message is hashed as
// its tree, whose subtrees may be spread over threads.
//
//   digest::MemoryBLAKE3(digest::TBLAKE3Mode::Hash, data, size, 0);            // b3sum
//   digest::FileBLAKE3(digest::TBLAKE3Mode::KeyedHash, "f", 512, key32);       // b3sum --keyed -l 64
//   digest::StringBLAKE3(digest::TBLAKE3Mode::DeriveKey, material, 256, "app 2024 session keys");
// A length of 0 asks for the default length, 256 bits.
#pragma once

#include "digest/cxx20.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "digest/export.h"
#include "digest/stream.h"

namespace digest {

// The function. Every entry point takes with the mode its Key: the 32
// bytes of the key (KeyedHash), the context string (DeriveKey), nothing
// (Hash).
enum class TBLAKE3Mode : std::uint32_t { Hash, KeyedHash, DeriveKey };

// A digest: a value that owns its HashBits / 8 bytes.
struct TBLAKE3Hash {
    TBLAKE3Mode Mode = TBLAKE3Mode::Hash;
    std::uint32_t HashBits = 0;
    std::vector<std::uint8_t> Data;
};

// The running state of an incremental digest; owned by TBLAKE3Context.
struct TBLAKE3ContextRecord;
struct DIGEST_API TBLAKE3ContextDeleter {
    void operator()(TBLAKE3ContextRecord* record) const noexcept;
};
// FinalBLAKE3 frees the record and leaves the handle null; a handle dropped
// without FinalBLAKE3 frees the record itself.
using TBLAKE3Context = std::unique_ptr<TBLAKE3ContextRecord, TBLAKE3ContextDeleter>;

// Every entry point that computes a digest checks its arguments first and
// raises Exception, naming itself, for an unknown mode, a HashBits that is
// not a multiple of 8, a keyed hash's key that is not 32 bytes, or a key
// given to the plain hash.

DIGEST_API std::string BLAKE3ToStr(const TBLAKE3Hash& Hash);
// The length is taken from the text: its length rounded down to an even
// number of digits, at least one byte.
DIGEST_API TBLAKE3Hash StrToBLAKE3(TBLAKE3Mode Mode, const std::string& Str);
// On failure returns false and leaves Hash without bytes (HashBits 0).
DIGEST_API bool TryStrToBLAKE3(TBLAKE3Mode Mode, const std::string& Str, TBLAKE3Hash& Hash);
DIGEST_API TBLAKE3Hash StrToBLAKE3Def(TBLAKE3Mode Mode, const std::string& Str, const TBLAKE3Hash& Default);
// The bytes compared in order as unsigned values, then the lengths (the
// longer digest the greater), with the sign of the word units' Compare: -1
// when A is the greater.
DIGEST_API int CompareBLAKE3(const TBLAKE3Hash& A, const TBLAKE3Hash& B);
// Equal mode, length and bytes.
DIGEST_API bool SameBLAKE3(const TBLAKE3Hash& A, const TBLAKE3Hash& B);
// The bytes are in order already: a copy.
DIGEST_API TBLAKE3Hash BinaryCorrectBLAKE3(const TBLAKE3Hash& Hash);

// Threads: how many threads may share the work (1, the default, starts
// none); a thread the system cannot start leaves its share to the others.
DIGEST_API TBLAKE3Hash MemoryBLAKE3(TBLAKE3Mode Mode, const void* Buffer, std::size_t Size,
                                    std::uint32_t HashBits, std::string_view Key = {}, unsigned Threads = 1);
DIGEST_API TBLAKE3Hash StringBLAKE3(TBLAKE3Mode Mode, const std::string& Str, std::uint32_t HashBits,
                                    std::string_view Key = {});
// UTF-16 code units, low byte first.
DIGEST_API TBLAKE3Hash WideStringBLAKE3(TBLAKE3Mode Mode, const std::u16string& Str, std::uint32_t HashBits,
                                        std::string_view Key = {});
DIGEST_API TBLAKE3Hash AnsiStringBLAKE3(TBLAKE3Mode Mode, const std::string& Str, std::uint32_t HashBits,
                                        std::string_view Key = {});
// Count 0: the rest of the stream; negative: the whole stream from its
// start. With several threads, each reads a piece of the stream in turn and
// hashes it; errors of the stream are raised once every thread is joined.
DIGEST_API TBLAKE3Hash StreamBLAKE3(TBLAKE3Mode Mode, TStream* Stream, std::uint32_t HashBits, std::int64_t Count,
                                    std::string_view Key = {}, unsigned Threads = 1);
DIGEST_API TBLAKE3Hash FileBLAKE3(TBLAKE3Mode Mode, const std::string& FileName, std::uint32_t HashBits,
                                  std::string_view Key = {}, unsigned Threads = 1);

DIGEST_API TBLAKE3Context InitBLAKE3(TBLAKE3Mode Mode, std::uint32_t HashBits, std::string_view Key = {});
// A running context's copy, which goes on on its own: the same bytes to
// both give the same digest. Memory that cannot be had raises EOutOfMemory.
DIGEST_API TBLAKE3Context CopyBLAKE3(const TBLAKE3Context& Context);
DIGEST_API void UpdateBLAKE3(TBLAKE3Context& Context, const void* Buffer, std::size_t Size);
DIGEST_API TBLAKE3Hash FinalBLAKE3(TBLAKE3Context& Context, const void* Buffer, std::size_t Size);
DIGEST_API TBLAKE3Hash FinalBLAKE3(TBLAKE3Context& Context);

DIGEST_API TBLAKE3Hash BLAKE3_Hash(TBLAKE3Mode Mode, const void* Buffer, std::size_t Size, std::uint32_t HashBits,
                                   std::string_view Key = {});

}  // namespace digest
