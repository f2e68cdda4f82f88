/*
 * Builds sets of digest requests and turns one digest value into bytes or text. Every Add form,
 * and All, goes through Add. Add matches the digest to its row in the kDigests catalogue, checks
 * the bit count, and appends a request to the set. MultiBytes and MultiToStr pick a branch from
 * the value's variant alternative. Each branch follows that unit's own byte order or text
 * function.
 */
#include "digest/multi_set.h"

#include <iterator>
#include <new>
#include <type_traits>

#include "digest/errors.h"

namespace digest {

// Every Add comes here. A copy of a row stands for the catalogue's row of
// its name; a size given to AddSHA2 or AddSHA3 has been checked by the
// unit's text already (RequireDigest).
TMultiSet& TMultiSet::Add(const TDigestInfo& Digest, std::uint32_t HashBits) {
    const TDigestInfo* row = &Digest;
    // A row outside the kDigests array is a copy, so it is looked up by its name instead. A null
    // result means the name is not in the catalogue and raises below.
    if (row < std::begin(kDigests) || row >= std::end(kDigests)) row = FindDigest(Digest.Name);
    if (row == nullptr) throw Exception("Add: Unknown digest (" + std::string(Digest.Name) + ")");
    // The error names AddSHA3 for rows of the SHA-3 unit and Add for every other row.
    RequireHashBits(*row, HashBits, row->Unit == TDigestUnit::SHA3 ? "AddSHA3" : "Add");
    // A fixed-length digest ignores HashBits.
    const TMultiRequest request{row, row->Variable() ? HashBits : 0};
    // A bad_alloc from push_back is raised as the library's own EOutOfMemory.
    try {
        requests_.push_back(request);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    return *this;
}

TMultiSet& TMultiSet::AddMD5() { return Add(kMD5Digest, 0); }

TMultiSet& TMultiSet::AddSHA1() { return Add(kSHA1Digest, 0); }

TMultiSet& TMultiSet::AddSHA2(TSHA2HashSize HashSize) { return Add(RequireDigest(HashSize, "AddSHA2"), 0); }

TMultiSet& TMultiSet::AddSHA3(TKeccakHashSize HashSize, std::uint32_t HashBits) {
    return Add(RequireDigest(HashSize, "AddSHA3"), HashBits);
}

TMultiSet TMultiSet::All(std::uint32_t HashBits) {
    TMultiSet set;
    for (const TDigestInfo& digest : kDigests) {
        // Only rows marked InAll are added, each with the same HashBits. Add stores 0 bits for the
        // fixed-length ones.
        if (digest.InAll) set.Add(digest, HashBits);
    }
    return set;
}

std::vector<std::uint8_t> MultiBytes(const TMultiValue& Value) {
    return std::visit(
        [](const auto& hash) -> std::vector<std::uint8_t> {
            using H = std::decay_t<decltype(hash)>;
            const auto all = [](const auto& bytes) { return std::vector<std::uint8_t>(bytes.begin(), bytes.end()); };
            if constexpr (std::is_same_v<H, TMD5Hash>) {
                return all(words::Bytes<MD5Traits::kOrder>(hash));
            } else if constexpr (std::is_same_v<H, TSHA1Hash>) {
                return all(words::Bytes<SHA1Traits::kOrder>(hash));
            } else if constexpr (std::is_same_v<H, TSHA2Hash>) {
                return WithSHA2Record(hash.HashSize, "MultiBytes", [&]<class R>(std::type_identity<R>) {
                    const auto bytes = words::Bytes<ByteOrder::Big>(SizedHash<R>(hash));
                    // The record's big-endian words are cut to the size's digest length. For
                    // example, if SHA2DigestBits gives 224, the first 28 bytes are kept.
                    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + SHA2DigestBits(R::kSize) / 8);
                });
            } else if constexpr (std::is_same_v<H, TSM3Hash>) {
                return all(words::Bytes<SM3Traits::kOrder>(hash));
            } else if constexpr (std::is_same_v<H, TChecksumValue>) {
                // The value alone, most significant byte first: 4 bytes of a
                // CRC, 2 of a sum.
                const bool sum = hash.Kind == TChecksumKind::BSD || hash.Kind == TChecksumKind::SysV;
                std::vector<std::uint8_t> bytes;
                // For a CRC, shift runs 24, 16, 8, 0 and gives 4 bytes. For a BSD or SysV sum it
                // starts at 8 and gives the low 2 bytes, high byte first.
                for (int shift = sum ? 8 : 24; shift >= 0; shift -= 8) {
                    bytes.push_back(static_cast<std::uint8_t>(hash.Value >> shift));
                }
                return bytes;
            } else {
                // Every remaining kind is returned as its Data bytes as they stand.
                return hash.Data;
            }
        },
        Value);
}

std::string MultiToStr(const TMultiValue& Value) {
    return std::visit(
        [](const auto& hash) -> std::string {
            using H = std::decay_t<decltype(hash)>;
            // Each kind is printed by its unit's own text function, so the text matches that
            // unit's entry points. The final branch handles checksum values.
            if constexpr (std::is_same_v<H, TMD5Hash>) return MD5ToStr(hash);
            else if constexpr (std::is_same_v<H, TSHA1Hash>) return SHA1ToStr(hash);
            else if constexpr (std::is_same_v<H, TSHA2Hash>) return SHA2ToStr(hash);
            else if constexpr (std::is_same_v<H, TKeccakHash>) return SHA3ToStr(hash);
            else if constexpr (std::is_same_v<H, TSM3Hash>) return SM3ToStr(hash);
            else if constexpr (std::is_same_v<H, TBLAKE2Hash>) return BLAKE2ToStr(hash);
            else if constexpr (std::is_same_v<H, TBLAKE3Hash>) return BLAKE3ToStr(hash);
            else return ChecksumToStr(hash);
        },
        Value);
}

}  // namespace digest
