// The Keccak family on one sponge over Keccak-f[1600]: the four fixed-length
// Keccak functions of the SHA-3 competition submission, its default instance
// (rate 1024 bits, capacity 576 bits) with a chosen output length, SHA3-224 to
// SHA3-512 and SHAKE128/SHAKE256 of FIPS 202. Digests of memory, strings,
// streams and files, in one call or incrementally, and their hexadecimal text.
#pragma once

#include "digest/cxx20.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "digest/core/sponge.h"
#include "digest/export.h"
#include "digest/hash_sizes.h"
#include "digest/stream.h"

namespace digest {

// The 1600-bit state as five rows of five lanes: row y, column x holds lane
// A[x, y] of FIPS 202, so the lanes lie in memory in the order x + 5y and,
// each read least significant byte first, form the state string S.
using TKeccakSponge = sponge::Lanes;

// A running sponge; copying it forks the computation. A value-initialised
// state is the fresh state of Keccak224.
struct TKeccakState {
    TKeccakHashSize HashSize = TKeccakHashSize::Keccak224;
    std::uint32_t HashBits = 224;   // output length in bits
    std::uint32_t BlockSize = 144;  // the rate in bytes
    TKeccakSponge Sponge{};
};

// A digest: a value that owns its HashBits / 8 output bytes, in the order in
// which they leave the sponge.
struct TKeccakHash {
    TKeccakHashSize HashSize = TKeccakHashSize::Keccak224;
    std::uint32_t HashBits = 0;
    std::vector<std::uint8_t> Data;
};

// The largest rate, in bytes (SHAKE128).
inline constexpr std::size_t kMaxKeccakRate = sponge::kMaxRate;

struct TSHA3ContextRecord {
    TKeccakState State;
    std::uint32_t Buffered;  // 0 <= Buffered < State.BlockSize between calls
    std::uint8_t Buffer[kMaxKeccakRate];
};
// Owns its record: FinalSHA3 frees it and leaves the handle null; a handle
// dropped without FinalSHA3 frees the record itself.
using TSHA3Context = std::unique_ptr<TSHA3ContextRecord>;

// The rate in bytes of a variant.
DIGEST_API std::uint32_t GetBlockSize(TKeccakHashSize HashSize);
// A fresh sponge. HashBits is the output length of Keccak_b, SHAKE128 and
// SHAKE256 (a multiple of 8, 0 allowed); the other variants ignore it.
DIGEST_API TKeccakState InitialSHA3State(TKeccakHashSize HashSize, std::uint32_t HashBits);

DIGEST_API std::string SHA3ToStr(const TKeccakHash& Hash);
// The length of a Keccak_b or SHAKE digest is taken from the text: its length
// rounded down to an even number of digits.
DIGEST_API TKeccakHash StrToSHA3(TKeccakHashSize HashSize, const std::string& Str);
// On failure returns false and leaves Hash without bytes (HashBits 0).
DIGEST_API bool TryStrToSHA3(TKeccakHashSize HashSize, const std::string& Str, TKeccakHash& Hash);
DIGEST_API TKeccakHash StrToSHA3Def(TKeccakHashSize HashSize, const std::string& Str,
                         const TKeccakHash& Default);
// Equal variant, bit length and bytes.
DIGEST_API bool SameSHA3(const TKeccakHash& A, const TKeccakHash& B);
DIGEST_API TKeccakHash BinaryCorrectSHA3(const TKeccakHash& Hash);

// Size must be a multiple of State.BlockSize.
DIGEST_API void BufferSHA3(TKeccakState& State, const void* Buffer, std::size_t Size);
// Pads and absorbs the final bytes, any number of them, on a copy of State,
// and squeezes the output.
DIGEST_API TKeccakHash LastBufferSHA3(TKeccakState State, const void* Buffer, std::size_t Size);

DIGEST_API TKeccakHash MemorySHA3(TKeccakHashSize HashSize, const void* Buffer, std::size_t Size,
                       std::uint32_t HashBits);
DIGEST_API TKeccakHash StringSHA3(TKeccakHashSize HashSize, const std::string& Str, std::uint32_t HashBits);
DIGEST_API TKeccakHash WideStringSHA3(TKeccakHashSize HashSize, const std::u16string& Str,
                           std::uint32_t HashBits);
DIGEST_API TKeccakHash AnsiStringSHA3(TKeccakHashSize HashSize, const std::string& Str,
                           std::uint32_t HashBits);
// Count 0: the rest of the stream; negative: the whole stream from its start.
DIGEST_API TKeccakHash StreamSHA3(TKeccakHashSize HashSize, TStream* Stream, std::uint32_t HashBits,
                       std::int64_t Count);
DIGEST_API TKeccakHash FileSHA3(TKeccakHashSize HashSize, const std::string& FileName,
                     std::uint32_t HashBits);

DIGEST_API TSHA3Context InitSHA3(TKeccakHashSize HashSize, std::uint32_t HashBits);
DIGEST_API void UpdateSHA3(TSHA3Context& Context, const void* Buffer, std::size_t Size);
DIGEST_API TKeccakHash FinalSHA3(TSHA3Context& Context, const void* Buffer, std::size_t Size);
DIGEST_API TKeccakHash FinalSHA3(TSHA3Context& Context);

DIGEST_API TKeccakHash SHA3_Hash(TKeccakHashSize HashSize, const void* Buffer, std::size_t Size,
                      std::uint32_t HashBits);

}  // namespace digest
