// The suite's digests, one row each: what a program or a caller
// needs to know of a digest without computing it. Every layer that names,
// sizes or checks a digest reads it from here, so that adding a digest is
// adding a row.
//
//   const digest::TDigestInfo* info = digest::FindDigest("sha3-256");
//   info->Tag;         // "SHA3-256", as in "SHA3-256 (file) = ..."
//   info->DigestBits;  // 256
//
// What a new digest touches:
//   - of a unit that exists (a new SHA-3 variant, say): its row in
//     catalogue.cpp (kDigestCount here), its size in hash_sizes.h;
//   - of a new unit, also: the unit itself (digest/<unit>.h and .cpp, on the
//     shared machinery of digest/core/), its steps in sets
//     (digest/<unit>_in_sets.cpp, declared in unit_steps.h,
//     with the group or track they drive), its record type in TMultiValue
//     and MultiToStr (multi_set.h, multi_set.cpp), its engines (registry
//     rows, kernels.h, digest/CMakeLists.txt), and for the tests its
//     descriptor in tests/support/units.h.
// The one pass (multi.cpp), the lanes (lanes.cpp) and the programs
// (digestsum/) read the rows and the steps and need no change.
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
enum class TDigestUnit : std::uint32_t { MD5, SHA1, SHA2, SHA3, SM3, BLAKE2, BLAKE3, Checksum };

// How a digest runs in a set of several (multi.h, lanes.h): defined by its
// unit, opaque here (digest/set_steps.h).
struct TDigestSteps;

struct TDigestInfo {
    TDigestUnit Unit = TDigestUnit::MD5;
    // The size within the unit (SHA-2, SHA-3; for BLAKE2 and the checksums
    // Variant, the ordinal of TBLAKE2HashSize or TChecksumKind); the other
    // units ignore them.
    TSHA2HashSize SHA2Size = TSHA2HashSize::sha256;
    TKeccakHashSize SHA3Size = TKeccakHashSize::SHA3_256;
    std::uint32_t Variant = 0;
    // Lower-case command-line name: "md5", "sha512-256", "shake128", "keccak".
    std::string_view Name = {};
    // The tag of a BSD-style line, "SHA256 (NAME) = HEX".
    std::string_view Tag = {};
    // The name of OpenSSL's `dgst` lines, "SHA2-256(NAME)= HEX"; empty where
    // OpenSSL has no such digest.
    std::string_view OpenSSLName = {};
    // Bytes per block (MD5, SHA-1, SHA-2) or the rate (the sponges).
    std::uint32_t BlockSize = 0;
    // The digest length in bits; 0 for a variable-length digest (Keccak_b,
    // SHAKE128, SHAKE256), whose length the caller chooses in whole bytes.
    std::uint32_t DigestBits = 0;
    // The length of a variable-length digest when none is asked for; the
    // fixed length otherwise.
    std::uint32_t DefaultBits = 0;
    // The longest a variable-length digest can be (BLAKE2b 512 bits), or 0
    // when its output goes on (the sponges' and BLAKE3's).
    std::uint32_t MaxBits = 0;
    // The first padding byte of a sponge (0x01 Keccak, 0x06 SHA-3, 0x1F
    // SHAKE); 0 for the others.
    std::uint8_t Padding = 0;
    // Its steps in a set, from its unit.
    const TDigestSteps* Steps = nullptr;
    // What programs make of it:
    // - the cksum-style family whose --length names it ("sha2": SHA-224 is
    //   sha2 of 224 bits; "sha3"), or empty;
    std::string_view Family = {};
    // - an untagged list line of its digest's width is taken for it when no
    //   digest is named (as shasum guesses);
    bool Guessed = false;
    // - one of the nineteen of TMultiSet::All, --all and multidigest's report;
    bool InAll = false;
    // - the digest of a run that names none;
    bool Default = false;
    // - its lines show its value as its tool prints it, then the name (the
    //   checksums of cksum and sum: "1219131554 3 a"), not the digest in
    //   hexadecimal or base64, and cksum will not check them (a row with a
    //   tag is still read in the BSD lines of a list: rhash's "CRC32").
    bool ToolText = false;

    constexpr bool Variable() const noexcept { return DigestBits == 0; }
};

// The rows: first the nineteen in multidigest's order (MD5, SHA-1, the SHA-2
// sizes in the order of TSHA2HashSize, the SHA-3 family in the order of
// TKeccakHashSize), then SM3, BLAKE2b, BLAKE2s, BLAKE3 and the checksums in
// the order of TChecksumKind. Defined once, in the library (catalogue.cpp),
// so that a row has one address in the process and rows compare by address.
inline constexpr std::size_t kDigestCount = 28;
DIGEST_API extern const TDigestInfo kDigests[kDigestCount];

inline std::span<const TDigestInfo> DigestCatalogue() noexcept { return kDigests; }

// The rows of the units of one digest, and of a SHA-2 size or a SHA-3 variant
// inside its enumeration (each unit's rows lie in the order of its
// enumeration). A size outside the enumeration is the business of
// FindDigest and RequireDigest.
inline const TDigestInfo& kMD5Digest = kDigests[0];
inline const TDigestInfo& kSHA1Digest = kDigests[1];
inline const TDigestInfo& DigestRow(TSHA2HashSize Size) noexcept {
    return kDigests[2 + static_cast<std::size_t>(Size)];
}
inline const TDigestInfo& DigestRow(TKeccakHashSize Size) noexcept {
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
// Exception "<EntryPoint>: HashBits must be divisible by 8."; and, where the
// digest has a longest length, at most that: otherwise "<EntryPoint>:
// HashBits must be at most <MaxBits>.". A fixed-length digest ignores
// HashBits.
DIGEST_API void RequireHashBits(const TDigestInfo& Digest, std::uint32_t HashBits, const char* EntryPoint);

// A size's ordinal as the error texts print it: a signed 32-bit number, so
// that a stray 0xFFFFFFFF shows as -1.
DIGEST_API std::string SizeOrdinal(TSHA2HashSize Size);
DIGEST_API std::string SizeOrdinal(TKeccakHashSize Size);

}  // namespace digest
