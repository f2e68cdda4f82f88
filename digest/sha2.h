// SHA-2 (FIPS 180-4) in six sizes: digests of memory, strings, streams and
// files, in one call or incrementally, and their hexadecimal text.
//
// Every entry point exists for the size-tagged record TSHA2Hash, which
// dispatches on its HashSize, and for each size-specific record type. Two
// compression functions do the work: 32-bit words in 64-byte blocks (SHA-224,
// SHA-256) and 64-bit words in 128-byte blocks (the other four sizes).
#pragma once

#include "digest/cxx20.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "digest/bits.h"
#include "digest/catalogue.h"
#include "digest/core/merkle_damgard.h"
#include "digest/core/word_digest.h"
#include "digest/export.h"
#include "digest/octa_word.h"
#include "digest/stream.h"

namespace digest {

// The full chaining state H0 to H7 of each compression function, words held
// as numbers.
// A digest is never stored truncated: a shorter size shows a leading part.
struct TSHA2Hash_32 {
    std::array<std::uint32_t, 8> Words;
};
struct TSHA2Hash_64 {
    std::array<std::uint64_t, 8> Words;
};
using PSHA2Hash_32 = TSHA2Hash_32*;
using PSHA2Hash_64 = TSHA2Hash_64*;

// The record of one size: its function's state under a type of its own, so that
// entry points can be overloaded on the size.
template <TSHA2HashSize Size, class State>
struct TSHA2SizedHash : State {
    static constexpr TSHA2HashSize kSize = Size;
};

using TSHA2Hash_224 = TSHA2SizedHash<TSHA2HashSize::sha224, TSHA2Hash_32>;
using TSHA2Hash_256 = TSHA2SizedHash<TSHA2HashSize::sha256, TSHA2Hash_32>;
using TSHA2Hash_384 = TSHA2SizedHash<TSHA2HashSize::sha384, TSHA2Hash_64>;
using TSHA2Hash_512 = TSHA2SizedHash<TSHA2HashSize::sha512, TSHA2Hash_64>;
using TSHA2Hash_512_224 = TSHA2SizedHash<TSHA2HashSize::sha512_224, TSHA2Hash_64>;
using TSHA2Hash_512_256 = TSHA2SizedHash<TSHA2HashSize::sha512_256, TSHA2Hash_64>;

template <class R>
inline constexpr bool kIsSHA2Record = false;
template <TSHA2HashSize Size, class State>
inline constexpr bool kIsSHA2Record<TSHA2SizedHash<Size, State>> = true;

template <class R>
concept SHA2Record = kIsSHA2Record<R>;
template <class R>
concept SHA2Record64 = SHA2Record<R> && std::derived_from<R, TSHA2Hash_64>;

// Calls f(std::type_identity<R>{}) with the record type R of `size` and
// returns what it returns: the one map from a size to its record type. A size
// outside the enumeration is handed to unknown(size), which must raise.
template <class F, class U>
decltype(auto) WithSHA2Record(TSHA2HashSize size, F&& f, U&& unknown) {
    switch (size) {
        case TSHA2HashSize::sha224: return f(std::type_identity<TSHA2Hash_224>{});
        case TSHA2HashSize::sha256: return f(std::type_identity<TSHA2Hash_256>{});
        case TSHA2HashSize::sha384: return f(std::type_identity<TSHA2Hash_384>{});
        case TSHA2HashSize::sha512: return f(std::type_identity<TSHA2Hash_512>{});
        case TSHA2HashSize::sha512_224: return f(std::type_identity<TSHA2Hash_512_224>{});
        case TSHA2HashSize::sha512_256: break;
        default: unknown(size);
    }
    return f(std::type_identity<TSHA2Hash_512_256>{});
}

// The same for a size that a catalogue row or a checked request carries; one
// outside the enumeration raises "<EntryPoint>: Unknown hash size (n)".
template <class F>
decltype(auto) WithSHA2Record(TSHA2HashSize size, const char* entryPoint, F&& f) {
    return WithSHA2Record(size, f, [&](TSHA2HashSize unknown) { RequireDigest(unknown, entryPoint); });
}

// The size-tagged digest: HashSize selects which member of the union holds
// the state (the 32-bit records occupy the first half of the space).
struct TSHA2Hash {
    TSHA2HashSize HashSize;
    union {
        TSHA2Hash_224 Hash224;
        TSHA2Hash_256 Hash256;
        TSHA2Hash_384 Hash384;
        TSHA2Hash_512 Hash512;
        TSHA2Hash_512_224 Hash512_224;
        TSHA2Hash_512_256 Hash512_256;
    };
};
using PSHA2Hash = TSHA2Hash*;

// The member of `hash` that holds a record of type R.
template <SHA2Record R, class H>
    requires std::same_as<std::remove_const_t<H>, TSHA2Hash>
constexpr auto& SizedHash(H& hash) noexcept {
    constexpr TSHA2HashSize size = R::kSize;
    if constexpr (size == TSHA2HashSize::sha224) return hash.Hash224;
    else if constexpr (size == TSHA2HashSize::sha256) return hash.Hash256;
    else if constexpr (size == TSHA2HashSize::sha384) return hash.Hash384;
    else if constexpr (size == TSHA2HashSize::sha512) return hash.Hash512;
    else if constexpr (size == TSHA2HashSize::sha512_224) return hash.Hash512_224;
    else return hash.Hash512_256;
}

// A record of one size as a tagged digest.
template <SHA2Record R>
TSHA2Hash TaggedSHA2(const R& hash) noexcept {
    TSHA2Hash tagged{};
    tagged.HashSize = R::kSize;
    SizedHash<R>(tagged) = hash;
    return tagged;
}

// The constant initial values (FIPS 180-4, sections 5.3.2 to 5.3.5).
inline constexpr TSHA2Hash_224 InitialSHA224State{TSHA2Hash_32{
    {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939, 0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4}}};
inline constexpr TSHA2Hash_256 InitialSHA256State{TSHA2Hash_32{
    {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}}};
inline constexpr TSHA2Hash_384 InitialSHA384State{TSHA2Hash_64{
    {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
     0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4}}};
inline constexpr TSHA2Hash_512 InitialSHA512State{TSHA2Hash_64{
    {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
     0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179}}};

// The starting point of the SHA-512/t initial-value generation: every word
// of the SHA-512 initial value exclusive-ored with a5a5a5a5a5a5a5a5.
inline constexpr TSHA2Hash_512 ModifiedSHA512State = [] {
    TSHA2Hash_512 state = InitialSHA512State;
    for (auto& word : state.Words) word ^= 0xa5a5a5a5a5a5a5a5;
    return state;
}();

// The two block functions: 32-bit words in 64-byte blocks with a 64-bit
// length, 64-bit words in 128-byte blocks with a 128-bit length; big-endian,
// streams read in pieces of 4096 bytes. Each Compress calls its engine
// family (SHA-256 or SHA-512).
struct SHA2_32Traits : md::Layout<TSHA2Hash_32, 64, 8, ByteOrder::Big, 4096> {
    static constexpr const char* kBufferName = "BufferSHA2_32";
    DIGEST_API static void Compress(TSHA2Hash_32& hash, const std::uint8_t* blocks, std::size_t count) noexcept;
};

struct SHA2_64Traits : md::Layout<TSHA2Hash_64, 128, 16, ByteOrder::Big, 4096> {
    static constexpr const char* kBufferName = "BufferSHA2_64";
    DIGEST_API static void Compress(TSHA2Hash_64& hash, const std::uint8_t* blocks, std::size_t count) noexcept;
};

template <SHA2Record R>
using SHA2TraitsOf =
    std::conditional_t<std::derived_from<R, TSHA2Hash_32>, SHA2_32Traits, SHA2_64Traits>;

// Running state of an incremental digest: the size, and the running record of
// the size's construction (whose buffer is 64 or 128 bytes, the block size).
struct TSHA2ContextRecord {
    TSHA2HashSize HashSize;
    std::variant<md::ContextRecord<SHA2_32Traits>, md::ContextRecord<SHA2_64Traits>> Running;
};
// Owns its record: FinalSHA2 frees it and leaves the handle null; a handle
// dropped without FinalSHA2 frees the record itself.
using TSHA2Context = std::unique_ptr<TSHA2ContextRecord>;

// ---- Construction forms -------------------------------------------------

// Size must be a multiple of 64.
DIGEST_API void BufferSHA2_32(TSHA2Hash_32& Hash, const void* Buffer, std::size_t Size);
// Size must be a multiple of 128.
DIGEST_API void BufferSHA2_64(TSHA2Hash_64& Hash, const void* Buffer, std::size_t Size);

// ---- Per-record-type forms ----------------------------------------------

namespace sha2 {

template <SHA2Record R>
inline constexpr std::size_t kDigestBytes = SHA2DigestBits(R::kSize) / 8;

// The text is parsed one word at a time: 8 or 16 digits.
template <SHA2Record R>
inline constexpr std::size_t kParseGroupDigits = 2 * sizeof(words::WordOf<R>);

template <SHA2Record R>
R LastBuffer(const R& hash, const void* buffer, std::size_t size, TOctaWord length) {
    return R{md::Construction<SHA2TraitsOf<R>>::LastBuffer(hash, buffer, size, length)};
}

}  // namespace sha2

template <SHA2Record R>
std::string SHA2ToStr(const R& Hash) {
    return words::ToStr<ByteOrder::Big>(Hash, sha2::kDigestBytes<R>);
}

// Select the record type by the template argument: StrToSHA2<TSHA2Hash_256>(Str).
template <SHA2Record R>
R StrToSHA2(const std::string& Str) {
    return words::FromStr<ByteOrder::Big, R>(Str, sha2::kParseGroupDigits<R>, sha2::kDigestBytes<R>);
}

template <SHA2Record R>
bool TryStrToSHA2(const std::string& Str, R& Hash) {
    return words::TryParse([&] { return StrToSHA2<R>(Str); }, Hash);
}

template <SHA2Record R>
R StrToSHA2Def(const std::string& Str, const R& Default) {
    return words::ParseOr([&] { return StrToSHA2<R>(Str); }, Default);
}

// Equality of the digest bits only.
template <SHA2Record R>
bool SameSHA2(const R& A, const R& B) {
    return words::Same<ByteOrder::Big>(A, B, sha2::kDigestBytes<R>);
}

template <SHA2Record R>
R BinaryCorrectSHA2(const R& Hash) {
    return words::BinaryCorrect<ByteOrder::Big>(Hash);
}

template <SHA2Record R>
void BufferSHA2(R& Hash, const void* Buffer, std::size_t Size) {
    if constexpr (std::derived_from<R, TSHA2Hash_32>) {
        BufferSHA2_32(Hash, Buffer, Size);
    } else {
        BufferSHA2_64(Hash, Buffer, Size);
    }
}

// The 32-bit sizes store the low 64 bits of the length; the 64-bit sizes all
// 128 bits. A signed length is taken as the low half.
template <SHA2Record R>
R LastBufferSHA2(const R& Hash, const void* Buffer, std::size_t Size, std::int64_t MessageLength) {
    return sha2::LastBuffer(Hash, Buffer, Size, {static_cast<std::uint64_t>(MessageLength), 0});
}

template <SHA2Record64 R>
R LastBufferSHA2(const R& Hash, const void* Buffer, std::size_t Size, TOctaWord MessageLength) {
    return sha2::LastBuffer(Hash, Buffer, Size, MessageLength);
}

template <SHA2Record64 R>
R LastBufferSHA2(const R& Hash, const void* Buffer, std::size_t Size, std::uint64_t Low,
                 std::uint64_t High) {
    return sha2::LastBuffer(Hash, Buffer, Size, {Low, High});
}

template <SHA2Record R>
R LastBufferSHA2(const R& Hash, const void* Buffer, std::size_t Size) {
    return sha2::LastBuffer(Hash, Buffer, Size, TOctaWord::OfBytes(Size));
}

// The initial value of a size. The SHA-512/t values are generated on every
// call, by SHA-512 from the modified initial value over the text
// "SHA-512/224" or "SHA-512/256"; nothing is kept between calls.
template <SHA2Record R>
R InitialSHA2State() {
    constexpr TSHA2HashSize size = R::kSize;
    if constexpr (size == TSHA2HashSize::sha224) return InitialSHA224State;
    else if constexpr (size == TSHA2HashSize::sha256) return InitialSHA256State;
    else if constexpr (size == TSHA2HashSize::sha384) return InitialSHA384State;
    else if constexpr (size == TSHA2HashSize::sha512) return InitialSHA512State;
    else {
        constexpr std::string_view name =
            size == TSHA2HashSize::sha512_224 ? "SHA-512/224" : "SHA-512/256";
        return R{LastBufferSHA2(ModifiedSHA512State, name.data(), name.size())};
    }
}

// ---- Size-tagged forms --------------------------------------------------

DIGEST_API std::string SHA2ToStr(const TSHA2Hash& Hash);
DIGEST_API TSHA2Hash StrToSHA2(TSHA2HashSize HashSize, const std::string& Str);
// An unknown size raises; only a text that does not parse gives false.
DIGEST_API bool TryStrToSHA2(TSHA2HashSize HashSize, const std::string& Str, TSHA2Hash& Hash);
// Default.HashSize must equal HashSize.
DIGEST_API TSHA2Hash StrToSHA2Def(TSHA2HashSize HashSize, const std::string& Str, const TSHA2Hash& Default);
// False when the sizes differ; otherwise equality of the digest bits only.
DIGEST_API bool SameSHA2(const TSHA2Hash& A, const TSHA2Hash& B);
DIGEST_API TSHA2Hash BinaryCorrectSHA2(const TSHA2Hash& Hash);

// Size must be a multiple of the size's block (64 or 128 bytes).
DIGEST_API void BufferSHA2(TSHA2Hash& Hash, const void* Buffer, std::size_t Size);
// The 32-bit sizes use only the low 64 bits of the length.
DIGEST_API TSHA2Hash LastBufferSHA2(const TSHA2Hash& Hash, const void* Buffer, std::size_t Size,
                         TOctaWord MessageLength);
DIGEST_API TSHA2Hash LastBufferSHA2(const TSHA2Hash& Hash, const void* Buffer, std::size_t Size,
                         std::int64_t MessageLength);
DIGEST_API TSHA2Hash LastBufferSHA2(const TSHA2Hash& Hash, const void* Buffer, std::size_t Size,
                         std::uint64_t Low, std::uint64_t High);
DIGEST_API TSHA2Hash LastBufferSHA2(const TSHA2Hash& Hash, const void* Buffer, std::size_t Size);

DIGEST_API TSHA2Hash MemorySHA2(TSHA2HashSize HashSize, const void* Buffer, std::size_t Size);
DIGEST_API TSHA2Hash StringSHA2(TSHA2HashSize HashSize, const std::string& Str);
DIGEST_API TSHA2Hash WideStringSHA2(TSHA2HashSize HashSize, const std::u16string& Str);
DIGEST_API TSHA2Hash AnsiStringSHA2(TSHA2HashSize HashSize, const std::string& Str);
// Count 0: the rest of the stream; negative: the whole stream from its start.
DIGEST_API TSHA2Hash StreamSHA2(TSHA2HashSize HashSize, TStream* Stream, std::int64_t Count);
DIGEST_API TSHA2Hash FileSHA2(TSHA2HashSize HashSize, const std::string& FileName);

DIGEST_API TSHA2Context InitSHA2(TSHA2HashSize HashSize);
DIGEST_API void UpdateSHA2(TSHA2Context& Context, const void* Buffer, std::size_t Size);
DIGEST_API TSHA2Hash FinalSHA2(TSHA2Context& Context, const void* Buffer, std::size_t Size);
DIGEST_API TSHA2Hash FinalSHA2(TSHA2Context& Context);

DIGEST_API TSHA2Hash SHA2_Hash(TSHA2HashSize HashSize, const void* Buffer, std::size_t Size);

}  // namespace digest
