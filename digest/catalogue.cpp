#include "digest/catalogue.h"

#include <algorithm>
#include <string>

#include "digest/core/sponge.h"
#include "digest/errors.h"

namespace digest {

// The steps of the units' functions in sets (set_steps.h; each defined in
// its unit's *_in_sets.cpp).
extern const TDigestSteps kMD5Steps;
extern const TDigestSteps kSHA1Steps;
extern const TDigestSteps kSHA256Steps;
extern const TDigestSteps kSHA512Steps;
extern const TDigestSteps kSpongeSteps;

// The rows. A unit adds its digests' rows here, with its steps.
constexpr TDigestInfo kDigests[kDigestCount] = {
    {TDigestUnit::MD5, {}, {}, "md5", "MD5", "MD5", 64, 128, 128, 0, &kMD5Steps},
    {TDigestUnit::SHA1, {}, {}, "sha1", "SHA1", "SHA1", 64, 160, 160, 0, &kSHA1Steps},
    {TDigestUnit::SHA2, TSHA2HashSize::sha224, {}, "sha224", "SHA224", "SHA2-224", 64, 224, 224, 0, &kSHA256Steps},
    {TDigestUnit::SHA2, TSHA2HashSize::sha256, {}, "sha256", "SHA256", "SHA2-256", 64, 256, 256, 0, &kSHA256Steps},
    {TDigestUnit::SHA2, TSHA2HashSize::sha384, {}, "sha384", "SHA384", "SHA2-384", 128, 384, 384, 0, &kSHA512Steps},
    {TDigestUnit::SHA2, TSHA2HashSize::sha512, {}, "sha512", "SHA512", "SHA2-512", 128, 512, 512, 0, &kSHA512Steps},
    {TDigestUnit::SHA2, TSHA2HashSize::sha512_224, {}, "sha512-224", "SHA512-224", "SHA2-512/224", 128, 224, 224, 0,
     &kSHA512Steps},
    {TDigestUnit::SHA2, TSHA2HashSize::sha512_256, {}, "sha512-256", "SHA512-256", "SHA2-512/256", 128, 256, 256, 0,
     &kSHA512Steps},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::Keccak224, "keccak-224", "KECCAK-224", "KECCAK-224", 144, 224, 224, 0x01,
     &kSpongeSteps},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::Keccak256, "keccak-256", "KECCAK-256", "KECCAK-256", 136, 256, 256, 0x01,
     &kSpongeSteps},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::Keccak384, "keccak-384", "KECCAK-384", "KECCAK-384", 104, 384, 384, 0x01,
     &kSpongeSteps},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::Keccak512, "keccak-512", "KECCAK-512", "KECCAK-512", 72, 512, 512, 0x01,
     &kSpongeSteps},
    // Keccak_b: rate 1024 bits, capacity 576 bits, any whole-byte length.
    {TDigestUnit::SHA3, {}, TKeccakHashSize::Keccak_b, "keccak", "KECCAK", "", 128, 0, 512, 0x01, &kSpongeSteps},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::SHA3_224, "sha3-224", "SHA3-224", "SHA3-224", 144, 224, 224, 0x06,
     &kSpongeSteps},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::SHA3_256, "sha3-256", "SHA3-256", "SHA3-256", 136, 256, 256, 0x06,
     &kSpongeSteps},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::SHA3_384, "sha3-384", "SHA3-384", "SHA3-384", 104, 384, 384, 0x06,
     &kSpongeSteps},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::SHA3_512, "sha3-512", "SHA3-512", "SHA3-512", 72, 512, 512, 0x06,
     &kSpongeSteps},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::SHAKE128, "shake128", "SHAKE128", "SHAKE-128", 168, 0, 256, 0x1F,
     &kSpongeSteps},
    {TDigestUnit::SHA3, {}, TKeccakHashSize::SHAKE256, "shake256", "SHAKE256", "SHAKE-256", 136, 0, 512, 0x1F,
     &kSpongeSteps},
};

namespace {

constexpr std::size_t kSHA2Count = static_cast<std::size_t>(TSHA2HashSize::sha512_256) + 1;
constexpr std::size_t kSHA3Count = static_cast<std::size_t>(TKeccakHashSize::SHAKE256) + 1;

// DigestRow finds a size's row by its ordinal; the SHA-2 sizes' lengths are
// known at compile time (hash_sizes.h); a sponge's record holds a block of
// the largest rate.
constexpr bool RowsInOrder() {
    if (std::size(kDigests) != 2 + kSHA2Count + kSHA3Count) return false;
    for (std::size_t i = 0; i < kSHA2Count; ++i) {
        const TDigestInfo& row = kDigests[2 + i];
        if (row.Unit != TDigestUnit::SHA2 || static_cast<std::size_t>(row.SHA2Size) != i) return false;
        if (row.DigestBits != SHA2DigestBits(row.SHA2Size)) return false;
    }
    std::size_t maxRate = 0;
    for (std::size_t i = 0; i < kSHA3Count; ++i) {
        const TDigestInfo& row = kDigests[8 + i];
        if (row.Unit != TDigestUnit::SHA3 || static_cast<std::size_t>(row.SHA3Size) != i) return false;
        maxRate = std::max<std::size_t>(maxRate, row.BlockSize);
    }
    return maxRate == sponge::kMaxRate && kDigests[0].Unit == TDigestUnit::MD5 &&
           kDigests[1].Unit == TDigestUnit::SHA1;
}
static_assert(RowsInOrder());

std::string Ordinal(std::uint32_t ordinal) { return std::to_string(static_cast<std::int32_t>(ordinal)); }

}  // namespace

const TDigestInfo* FindDigest(std::string_view Name) noexcept {
    for (const TDigestInfo& row : kDigests) {
        if (row.Name == Name) return &row;
    }
    return nullptr;
}

const TDigestInfo* FindDigest(TSHA2HashSize Size) noexcept {
    const auto index = static_cast<std::size_t>(Size);
    return index < kSHA2Count ? &DigestRow(Size) : nullptr;
}

const TDigestInfo* FindDigest(TKeccakHashSize Size) noexcept {
    const auto index = static_cast<std::size_t>(Size);
    return index < kSHA3Count ? &DigestRow(Size) : nullptr;
}

const TDigestInfo& RequireDigest(TSHA2HashSize Size, const char* EntryPoint) {
    const TDigestInfo* row = FindDigest(Size);
    if (row == nullptr) {
        throw Exception(std::string(EntryPoint) + ": Unknown hash size (" +
                        SizeOrdinal(Size) + ")");
    }
    return *row;
}

const TDigestInfo& RequireDigest(TKeccakHashSize Size, const char* EntryPoint, const char* End) {
    const TDigestInfo* row = FindDigest(Size);
    if (row == nullptr) {
        throw Exception(std::string(EntryPoint) + ": Unknown hash size (" +
                        SizeOrdinal(Size) + ")" + End);
    }
    return *row;
}

void RequireHashBits(const TDigestInfo& Digest, std::uint32_t HashBits, const char* EntryPoint) {
    if (Digest.Variable() && HashBits % 8 != 0) {
        throw Exception(std::string(EntryPoint) + ": HashBits must be divisible by 8.");
    }
}

std::string SizeOrdinal(TSHA2HashSize Size) { return Ordinal(static_cast<std::uint32_t>(Size)); }
std::string SizeOrdinal(TKeccakHashSize Size) { return Ordinal(static_cast<std::uint32_t>(Size)); }

}  // namespace digest
