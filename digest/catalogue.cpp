/*
 * Holds the constant table of digest rows, one per function and length, each with its names, block
 * size, lengths and the steps of the unit that computes it, and the lookups over it. A lookup by
 * name scans the rows; a lookup by SHA-2 or Keccak size checks the ordinal against the size counts
 * and then goes through DigestRow. A compile-time check ties the table's order to what that
 * indexing needs. The Require functions turn a failed lookup or a bad length into an Exception
 * that names the calling entry point.
 */
#include "digest/catalogue.h"

#include <algorithm>
#include <string>

#include "digest/core/sponge.h"
#include "digest/errors.h"
#include "digest/unit_steps.h"

namespace digest {

// The rows. A unit adds its digests' rows here, with its steps.
constexpr TDigestInfo kDigests[kDigestCount] = {
    {.Unit = TDigestUnit::MD5, .Name = "md5", .Tag = "MD5", .OpenSSLName = "MD5", .BlockSize = 64, .DigestBits = 128,
     .DefaultBits = 128, .Steps = &kMD5Steps, .Guessed = true, .InAll = true},
    {.Unit = TDigestUnit::SHA1, .Name = "sha1", .Tag = "SHA1", .OpenSSLName = "SHA1", .BlockSize = 64,
     .DigestBits = 160, .DefaultBits = 160, .Steps = &kSHA1Steps, .Guessed = true, .InAll = true},
    {.Unit = TDigestUnit::SHA2, .SHA2Size = TSHA2HashSize::sha224, .Name = "sha224", .Tag = "SHA224",
     .OpenSSLName = "SHA2-224", .BlockSize = 64, .DigestBits = 224, .DefaultBits = 224, .Steps = &kSHA256Steps,
     .Family = "sha2", .Guessed = true, .InAll = true},
    {.Unit = TDigestUnit::SHA2, .SHA2Size = TSHA2HashSize::sha256, .Name = "sha256", .Tag = "SHA256",
     .OpenSSLName = "SHA2-256", .BlockSize = 64, .DigestBits = 256, .DefaultBits = 256, .Steps = &kSHA256Steps,
     .Family = "sha2", .Guessed = true, .InAll = true, .Default = true},
    {.Unit = TDigestUnit::SHA2, .SHA2Size = TSHA2HashSize::sha384, .Name = "sha384", .Tag = "SHA384",
     .OpenSSLName = "SHA2-384", .BlockSize = 128, .DigestBits = 384, .DefaultBits = 384, .Steps = &kSHA512Steps,
     .Family = "sha2", .Guessed = true, .InAll = true},
    {.Unit = TDigestUnit::SHA2, .SHA2Size = TSHA2HashSize::sha512, .Name = "sha512", .Tag = "SHA512",
     .OpenSSLName = "SHA2-512", .BlockSize = 128, .DigestBits = 512, .DefaultBits = 512, .Steps = &kSHA512Steps,
     .Family = "sha2", .Guessed = true, .InAll = true},
    {.Unit = TDigestUnit::SHA2, .SHA2Size = TSHA2HashSize::sha512_224, .Name = "sha512-224", .Tag = "SHA512-224",
     .OpenSSLName = "SHA2-512/224", .BlockSize = 128, .DigestBits = 224, .DefaultBits = 224,
     .Steps = &kSHA512Steps, .InAll = true},
    {.Unit = TDigestUnit::SHA2, .SHA2Size = TSHA2HashSize::sha512_256, .Name = "sha512-256", .Tag = "SHA512-256",
     .OpenSSLName = "SHA2-512/256", .BlockSize = 128, .DigestBits = 256, .DefaultBits = 256,
     .Steps = &kSHA512Steps, .InAll = true},
    {.Unit = TDigestUnit::SHA3, .SHA3Size = TKeccakHashSize::Keccak224, .Name = "keccak-224", .Tag = "KECCAK-224",
     .OpenSSLName = "KECCAK-224", .BlockSize = 144, .DigestBits = 224, .DefaultBits = 224, .Padding = 0x01,
     .Steps = &kSpongeSteps, .InAll = true},
    {.Unit = TDigestUnit::SHA3, .SHA3Size = TKeccakHashSize::Keccak256, .Name = "keccak-256", .Tag = "KECCAK-256",
     .OpenSSLName = "KECCAK-256", .BlockSize = 136, .DigestBits = 256, .DefaultBits = 256, .Padding = 0x01,
     .Steps = &kSpongeSteps, .InAll = true},
    {.Unit = TDigestUnit::SHA3, .SHA3Size = TKeccakHashSize::Keccak384, .Name = "keccak-384", .Tag = "KECCAK-384",
     .OpenSSLName = "KECCAK-384", .BlockSize = 104, .DigestBits = 384, .DefaultBits = 384, .Padding = 0x01,
     .Steps = &kSpongeSteps, .InAll = true},
    {.Unit = TDigestUnit::SHA3, .SHA3Size = TKeccakHashSize::Keccak512, .Name = "keccak-512", .Tag = "KECCAK-512",
     .OpenSSLName = "KECCAK-512", .BlockSize = 72, .DigestBits = 512, .DefaultBits = 512, .Padding = 0x01,
     .Steps = &kSpongeSteps, .InAll = true},
    // Keccak_b: rate 1024 bits, capacity 576 bits, any whole-byte length.
    {.Unit = TDigestUnit::SHA3, .SHA3Size = TKeccakHashSize::Keccak_b, .Name = "keccak", .Tag = "KECCAK",
     .BlockSize = 128, .DigestBits = 0, .DefaultBits = 512, .Padding = 0x01, .Steps = &kSpongeSteps, .InAll = true},
    {.Unit = TDigestUnit::SHA3, .SHA3Size = TKeccakHashSize::SHA3_224, .Name = "sha3-224", .Tag = "SHA3-224",
     .OpenSSLName = "SHA3-224", .BlockSize = 144, .DigestBits = 224, .DefaultBits = 224, .Padding = 0x06,
     .Steps = &kSpongeSteps, .Family = "sha3", .InAll = true},
    {.Unit = TDigestUnit::SHA3, .SHA3Size = TKeccakHashSize::SHA3_256, .Name = "sha3-256", .Tag = "SHA3-256",
     .OpenSSLName = "SHA3-256", .BlockSize = 136, .DigestBits = 256, .DefaultBits = 256, .Padding = 0x06,
     .Steps = &kSpongeSteps, .Family = "sha3", .InAll = true},
    {.Unit = TDigestUnit::SHA3, .SHA3Size = TKeccakHashSize::SHA3_384, .Name = "sha3-384", .Tag = "SHA3-384",
     .OpenSSLName = "SHA3-384", .BlockSize = 104, .DigestBits = 384, .DefaultBits = 384, .Padding = 0x06,
     .Steps = &kSpongeSteps, .Family = "sha3", .InAll = true},
    {.Unit = TDigestUnit::SHA3, .SHA3Size = TKeccakHashSize::SHA3_512, .Name = "sha3-512", .Tag = "SHA3-512",
     .OpenSSLName = "SHA3-512", .BlockSize = 72, .DigestBits = 512, .DefaultBits = 512, .Padding = 0x06,
     .Steps = &kSpongeSteps, .Family = "sha3", .InAll = true},
    {.Unit = TDigestUnit::SHA3, .SHA3Size = TKeccakHashSize::SHAKE128, .Name = "shake128", .Tag = "SHAKE128",
     .OpenSSLName = "SHAKE-128", .BlockSize = 168, .DigestBits = 0, .DefaultBits = 256, .Padding = 0x1F,
     .Steps = &kSpongeSteps, .InAll = true},
    {.Unit = TDigestUnit::SHA3, .SHA3Size = TKeccakHashSize::SHAKE256, .Name = "shake256", .Tag = "SHAKE256",
     .OpenSSLName = "SHAKE-256", .BlockSize = 136, .DigestBits = 0, .DefaultBits = 512, .Padding = 0x1F,
     .Steps = &kSpongeSteps, .InAll = true},
    {.Unit = TDigestUnit::SM3, .Name = "sm3", .Tag = "SM3", .OpenSSLName = "SM3", .BlockSize = 64,
     .DigestBits = 256, .DefaultBits = 256, .Steps = &kSM3Steps},
    // BLAKE2b and BLAKE2s: any whole-byte length up to their longest; the
    // tag carries a length other than the longest ("BLAKE2b-256"), as b2sum
    // and cksum write it.
    {.Unit = TDigestUnit::BLAKE2, .Variant = static_cast<std::uint32_t>(TBLAKE2HashSize::BLAKE2b), .Name = "blake2b",
     .Tag = "BLAKE2b", .OpenSSLName = "BLAKE2B-512", .BlockSize = 128, .DigestBits = 0, .DefaultBits = 512,
     .MaxBits = 512, .Steps = &kBLAKE2bSteps},
    {.Unit = TDigestUnit::BLAKE2, .Variant = static_cast<std::uint32_t>(TBLAKE2HashSize::BLAKE2s), .Name = "blake2s",
     .Tag = "BLAKE2s", .OpenSSLName = "BLAKE2S-256", .BlockSize = 64, .DigestBits = 0, .DefaultBits = 256,
     .MaxBits = 256, .Steps = &kBLAKE2sSteps},
    // BLAKE3's plain hash, any length of its extendable output.
    {.Unit = TDigestUnit::BLAKE3, .Name = "blake3", .Tag = "BLAKE3", .BlockSize = 64, .DigestBits = 0,
     .DefaultBits = 256, .Steps = &kBLAKE3Steps},
    // The checksums, shown as their tools show them. Only rhash's BSD lines
    // of crc32b (its CRC32) and crc32c tag them: the others have no tag.
    {.Unit = TDigestUnit::Checksum, .Variant = static_cast<std::uint32_t>(TChecksumKind::BSD), .Name = "bsd",
     .BlockSize = 1, .DigestBits = 16, .DefaultBits = 16, .Steps = &kChecksumSteps, .ToolText = true},
    {.Unit = TDigestUnit::Checksum, .Variant = static_cast<std::uint32_t>(TChecksumKind::SysV), .Name = "sysv",
     .BlockSize = 1, .DigestBits = 16, .DefaultBits = 16, .Steps = &kChecksumSteps, .ToolText = true},
    {.Unit = TDigestUnit::Checksum, .Variant = static_cast<std::uint32_t>(TChecksumKind::CRC), .Name = "crc",
     .BlockSize = 1, .DigestBits = 32, .DefaultBits = 32, .Steps = &kChecksumSteps, .ToolText = true},
    {.Unit = TDigestUnit::Checksum, .Variant = static_cast<std::uint32_t>(TChecksumKind::CRC32B), .Name = "crc32b",
     .Tag = "CRC32", .BlockSize = 1, .DigestBits = 32, .DefaultBits = 32, .Steps = &kChecksumSteps,
     .ToolText = true},
    {.Unit = TDigestUnit::Checksum, .Variant = static_cast<std::uint32_t>(TChecksumKind::CRC32C), .Name = "crc32c",
     .Tag = "CRC32C", .BlockSize = 1, .DigestBits = 32, .DefaultBits = 32, .Steps = &kChecksumSteps},
};

namespace {

// One past the last SHA-2 ordinal. With the six SHA-2 rows of the table (sha224 to sha512-256) the
// check below passes only if this is 6.
constexpr std::size_t kSHA2Count = static_cast<std::size_t>(TSHA2HashSize::sha512_256) + 1;
// One past the last Keccak ordinal. The sponge rows run from keccak-224 to shake256, eleven in
// all, so the check passes only with 11.
constexpr std::size_t kSHA3Count = static_cast<std::size_t>(TKeccakHashSize::SHAKE256) + 1;

// DigestRow finds a size's row by its ordinal; the SHA-2 sizes' lengths are
// known at compile time (hash_sizes.h); a sponge's record holds a block of
// the largest rate.
constexpr bool RowsInOrder() {
    // The InAll rows must come first and unbroken: 2 + 6 + 11 = 19 rows, md5 to shake256, with
    // none after them. Adding an InAll row after sm3, or dropping the flag from one of those 19,
    // fails the build.
    for (std::size_t i = 0; i < std::size(kDigests); ++i) {
        if (kDigests[i].InAll != (i < 2 + kSHA2Count + kSHA3Count)) return false;
    }
    // Each SHA-2 row must sit at 2 plus its own ordinal, and its DigestBits must match the length
    // SHA2DigestBits gives for that size.
    for (std::size_t i = 0; i < kSHA2Count; ++i) {
        const TDigestInfo& row = kDigests[2 + i];
        if (row.Unit != TDigestUnit::SHA2 || static_cast<std::size_t>(row.SHA2Size) != i) return false;
        if (row.DigestBits != SHA2DigestBits(row.SHA2Size)) return false;
    }
    std::size_t maxRate = 0;
    // The sponge rows start at index 8, which is 2 + kSHA2Count, and must follow their ordinals in
    // the same way.
    for (std::size_t i = 0; i < kSHA3Count; ++i) {
        const TDigestInfo& row = kDigests[8 + i];
        if (row.Unit != TDigestUnit::SHA3 || static_cast<std::size_t>(row.SHA3Size) != i) return false;
        maxRate = std::max<std::size_t>(maxRate, row.BlockSize);
    }
    // The largest sponge BlockSize is 168, from shake128, so this holds only while
    // sponge::kMaxRate is 168. Adding a sponge row with a larger rate breaks the build until
    // kMaxRate is raised with it.
    return maxRate == sponge::kMaxRate && kDigests[0].Unit == TDigestUnit::MD5 &&
           kDigests[1].Unit == TDigestUnit::SHA1;
}
// Runs at compile time, so a row that is moved or inserted out of order stops the build instead of
// making DigestRow return the wrong row.
static_assert(RowsInOrder());

// Casts to a signed 32-bit value before printing, so an ordinal above the signed range shows as
// negative: 0xFFFFFFFF prints "-1".
std::string Ordinal(std::uint32_t ordinal) { return std::to_string(static_cast<std::int32_t>(ordinal)); }

}  // namespace

// Compares each Name exactly, so case counts, and the first matching row wins. Returns null when
// no row matches, including for an empty name, since every row has a non-empty Name.
const TDigestInfo* FindDigest(std::string_view Name) noexcept {
    for (const TDigestInfo& row : kDigests) {
        if (row.Name == Name) return &row;
    }
    return nullptr;
}

// The bound check comes before DigestRow because a size cast from an integer can lie outside the
// enum's members. Ordinal 6 or above returns null here and never reaches the table.
const TDigestInfo* FindDigest(TSHA2HashSize Size) noexcept {
    const auto index = static_cast<std::size_t>(Size);
    return index < kSHA2Count ? &DigestRow(Size) : nullptr;
}

// Same bound check as the SHA-2 lookup, with kSHA3Count as the limit: ordinals 0 to 10 map to rows
// 8 to 18, and anything larger gives null.
const TDigestInfo* FindDigest(TKeccakHashSize Size) noexcept {
    const auto index = static_cast<std::size_t>(Size);
    return index < kSHA3Count ? &DigestRow(Size) : nullptr;
}

// Throws "EntryPoint: Unknown hash size (n)" for an ordinal outside the SHA-2 sizes; otherwise
// returns the row, which lives as long as the table.
const TDigestInfo& RequireDigest(TSHA2HashSize Size, const char* EntryPoint) {
    const TDigestInfo* row = FindDigest(Size);
    if (row == nullptr) {
        throw Exception(std::string(EntryPoint) + ": Unknown hash size (" +
                        SizeOrdinal(Size) + ")");
    }
    return *row;
}

// Like the SHA-2 form, but appends End after the closing parenthesis, so each caller supplies its
// own ending for the message.
const TDigestInfo& RequireDigest(TKeccakHashSize Size, const char* EntryPoint, const char* End) {
    const TDigestInfo* row = FindDigest(Size);
    if (row == nullptr) {
        throw Exception(std::string(EntryPoint) + ": Unknown hash size (" +
                        SizeOrdinal(Size) + ")" + End);
    }
    return *row;
}

// Both checks apply only to a row that is Variable(); a fixed-length row accepts any HashBits
// here. A HashBits of 0 passes both checks, since 0 is a multiple of 8 and is not above any limit.
// For blake2s, 252 fails the first check and 264 fails the second with "at most 256".
void RequireHashBits(const TDigestInfo& Digest, std::uint32_t HashBits, const char* EntryPoint) {
    if (Digest.Variable() && HashBits % 8 != 0) {
        throw Exception(std::string(EntryPoint) + ": HashBits must be divisible by 8.");
    }
    // A MaxBits of 0 sets no upper bound, so any length in whole bytes is accepted.
    if (Digest.Variable() && Digest.MaxBits != 0 && HashBits > Digest.MaxBits) {
        throw Exception(std::string(EntryPoint) + ": HashBits must be at most " + std::to_string(Digest.MaxBits) + ".");
    }
}

// Both overloads print through Ordinal, so an out-of-range size in an error message shows as its
// signed number.
std::string SizeOrdinal(TSHA2HashSize Size) { return Ordinal(static_cast<std::uint32_t>(Size)); }
std::string SizeOrdinal(TKeccakHashSize Size) { return Ordinal(static_cast<std::uint32_t>(Size)); }

}  // namespace digest
