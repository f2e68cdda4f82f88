#include "digest/catalogue.h"

#include <string>

#include "digest/errors.h"

namespace digest {

namespace {

constexpr std::size_t kSHA2Count = static_cast<std::size_t>(TSHA2HashSize::sha512_256) + 1;
constexpr std::size_t kSHA3Count = static_cast<std::size_t>(TKeccakHashSize::SHAKE256) + 1;

// DigestRow finds a size's row by its ordinal.
constexpr bool RowsInOrder() {
    if (std::size(kDigests) != 2 + kSHA2Count + kSHA3Count) return false;
    for (std::size_t i = 0; i < kSHA2Count; ++i) {
        const TDigestInfo& row = DigestRow(static_cast<TSHA2HashSize>(i));
        if (row.Unit != TDigestUnit::SHA2 || static_cast<std::size_t>(row.SHA2Size) != i) return false;
    }
    for (std::size_t i = 0; i < kSHA3Count; ++i) {
        const TDigestInfo& row = DigestRow(static_cast<TKeccakHashSize>(i));
        if (row.Unit != TDigestUnit::SHA3 || static_cast<std::size_t>(row.SHA3Size) != i) return false;
    }
    return kMD5Digest.Unit == TDigestUnit::MD5 && kSHA1Digest.Unit == TDigestUnit::SHA1;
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
