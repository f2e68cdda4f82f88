// The suite's nineteen digests, one row each: what a program or a caller
// needs to know of a digest without computing it. Every layer that names,
// sizes or checks a digest reads it from here, so that adding a digest is
// adding a row.
//
//   const digest::TDigestInfo* info = digest::FindDigest("sha3-256");
//   info->Tag;         // "SHA3-256", as in "SHA3-256 (file) = ..."
//   info->DigestBits;  // 256
#pragma once

#include "digest/cxx20.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "digest/export.h"
#include "digest/hash_sizes.h"

namespace digest {

// The unit that computes a digest.
enum class TDigestUnit : std::uint32_t { MD5, SHA1, SHA2, SHA3 };

struct TDigestInfo {
    TDigestUnit Unit = TDigestUnit::MD5;
    // The size within the unit (SHA-2, SHA-3); the other units ignore it.
    TSHA2HashSize SHA2Size = TSHA2HashSize::sha256;
    TKeccakHashSize SHA3Size = TKeccakHashSize::SHA3_256;
    // Lower-case command-line name: "md5", "sha512-256", "shake128", "keccak".
    std::string_view Name;
    // The tag of a BSD-style line, "SHA256 (NAME) = HEX".
    std::string_view Tag;
    // The name of OpenSSL's `dgst` lines, "SHA2-256(NAME)= HEX"; empty where
    // OpenSSL has no such digest.
    std::string_view OpenSSLName;
    // Bytes per block (MD5, SHA-1, SHA-2) or the rate (the sponges).
    std::uint32_t BlockSize = 0;
    // The digest length in bits; 0 for a variable-length digest (Keccak_b,
    // SHAKE128, SHAKE256), whose length the caller chooses in whole bytes.
    std::uint32_t DigestBits = 0;
    // The length of a variable-length digest when none is asked for; the
    // fixed length otherwise.
    std::uint32_t DefaultBits = 0;
    // The first padding byte of a sponge (0x01 Keccak, 0x06 SHA-3, 0x1F
    // SHAKE); 0 for the others.
    std::uint8_t Padding = 0;

    constexpr bool Variable() const noexcept { return DigestBits == 0; }
};

// The rows, in multidigest's order: MD5, SHA-1, the SHA-2 sizes in the order
// of TSHA2HashSize, the SHA-3 family in the order of TKeccakHashSize.
inline constexpr TDigestInfo kDigests[] = {
    {TDigestUnit::MD5, {}, {}, "md5", "MD5", "MD5", 64, 128, 128, 0},
    {TDigestUnit::SHA1, {}, {}, "sha1", "SHA1", "SHA1", 64, 160, 160, 0},
    {TDigestUnit::SHA2, TSHA2HashSize::sha224, {}, "sha224", "SHA224", "SHA2-224", 64, 224, 224, 0},
    {TDigestUnit::SHA2, TSHA2HashSize::sha256, {}, "sha256", "SHA256", "SHA2-256", 64, 256, 256, 0},
    {TDigestUnit::SHA2, TSHA2HashSize::sha384, {}, "sha384", "SHA384", "SHA2-384", 128, 384, 384, 0},
    {TDigestUnit::SHA2, TSHA2HashSize::sha512, {}, "sha512", "SHA512", "SHA2-512", 128, 512, 512, 0},
    {TDigestUnit::SHA2, TSHA2HashSize::sha512_224, {}, "sha512-224", "SHA512-224", "SHA2-512/224", 128, 224, 224, 0},
    {TDigestUnit::SHA2, TSHA2HashSize::sha512_256, {}, "sha512-256", "SHA512-256", "SHA2-512/256", 128, 256, 256, 0},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::Keccak224, "keccak-224", "KECCAK-224", "KECCAK-224", 144, 224, 224, 0x01},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::Keccak256, "keccak-256", "KECCAK-256", "KECCAK-256", 136, 256, 256, 0x01},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::Keccak384, "keccak-384", "KECCAK-384", "KECCAK-384", 104, 384, 384, 0x01},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::Keccak512, "keccak-512", "KECCAK-512", "KECCAK-512", 72, 512, 512, 0x01},
    // Keccak_b: rate 1024 bits, capacity 576 bits, any whole-byte length.
    {TDigestUnit::SHA3, {}, TKeccakHashSize::Keccak_b, "keccak", "KECCAK", "", 128, 0, 512, 0x01},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::SHA3_224, "sha3-224", "SHA3-224", "SHA3-224", 144, 224, 224, 0x06},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::SHA3_256, "sha3-256", "SHA3-256", "SHA3-256", 136, 256, 256, 0x06},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::SHA3_384, "sha3-384", "SHA3-384", "SHA3-384", 104, 384, 384, 0x06},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::SHA3_512, "sha3-512", "SHA3-512", "SHA3-512", 72, 512, 512, 0x06},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::SHAKE128, "shake128", "SHAKE128", "SHAKE-128", 168, 0, 256, 0x1F},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::SHAKE256, "shake256", "SHAKE256", "SHAKE-256", 136, 0, 512, 0x1F},
};

inline constexpr std::span<const TDigestInfo> DigestCatalogue() noexcept { return kDigests; }

// The rows of the units of one digest, and of a SHA-2 size or a SHA-3 variant
// inside its enumeration (each unit's rows lie in the order of its
// enumeration); usable at compile time. A size outside the enumeration is the
// business of FindDigest and RequireDigest.
inline constexpr const TDigestInfo& kMD5Digest = kDigests[0];
inline constexpr const TDigestInfo& kSHA1Digest = kDigests[1];
constexpr const TDigestInfo& DigestRow(TSHA2HashSize Size) noexcept {
    return kDigests[2 + static_cast<std::size_t>(Size)];
}
constexpr const TDigestInfo& DigestRow(TKeccakHashSize Size) noexcept {
    return kDigests[8 + static_cast<std::size_t>(Size)];
}

// The row of a command-line name (exact, lower case), or nullptr.
DIGEST_API const TDigestInfo* FindDigest(std::string_view Name) noexcept;
// The row of a SHA-2 size or a SHA-3 variant, or nullptr for a value outside
// its enumeration.
DIGEST_API const TDigestInfo* FindDigest(TSHA2HashSize Size) noexcept;
DIGEST_API const TDigestInfo* FindDigest(TKeccakHashSize Size) noexcept;

// The checks of a request, with the units' error texts. An unknown size
// raises Exception "<EntryPoint>: Unknown hash size (<n>)" (SHA-2) or
// "<EntryPoint>: Unknown hash size (<n>)<End>" (SHA-3), n the ordinal as a
// signed 32-bit number.
DIGEST_API const TDigestInfo& RequireDigest(TSHA2HashSize Size, const char* EntryPoint);
DIGEST_API const TDigestInfo& RequireDigest(TKeccakHashSize Size, const char* EntryPoint, const char* End = ".");
// A variable-length digest's HashBits must be a multiple of 8: otherwise
// Exception "<EntryPoint>: HashBits must be divisible by 8.". A fixed-length
// digest ignores HashBits.
DIGEST_API void RequireHashBits(const TDigestInfo& Digest, std::uint32_t HashBits, const char* EntryPoint);

// A size's ordinal as the error texts print it: a signed 32-bit number, so
// that a stray 0xFFFFFFFF shows as -1.
DIGEST_API std::string SizeOrdinal(TSHA2HashSize Size);
DIGEST_API std::string SizeOrdinal(TKeccakHashSize Size);

}  // namespace digest
