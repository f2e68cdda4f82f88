// The oracle of the one-pass digests (digest/multi.h), shared by their tests
// and their fuzz target: each request's value from its own unit's memory
// entry point, and values described with everything they carry, so that two
// descriptions are equal when the values are.
#pragma once

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "digest/catalogue.h"
#include "digest/multi.h"
#include "support/oracle.h"

namespace testing_support {

// A value as its unit gives it: the unit, the size and output length it
// carries and its text by the unit's own ToStr (after the first space).
inline std::string Describe(const digest::TMultiValue& value) {
    return std::visit(
        [](const auto& hash) -> std::string {
            using H = std::decay_t<decltype(hash)>;
            if constexpr (std::is_same_v<H, digest::TMD5Hash>) {
                return "MD5 " + digest::MD5ToStr(hash);
            } else if constexpr (std::is_same_v<H, digest::TSHA1Hash>) {
                return "SHA1 " + digest::SHA1ToStr(hash);
            } else if constexpr (std::is_same_v<H, digest::TSHA2Hash>) {
                return "SHA2/" + std::to_string(static_cast<int>(hash.HashSize)) + " " + digest::SHA2ToStr(hash);
            } else if constexpr (std::is_same_v<H, digest::TKeccakHash>) {
                return "SHA3/" + std::to_string(static_cast<int>(hash.HashSize)) + "/" +
                       std::to_string(hash.HashBits) + " " + digest::SHA3ToStr(hash);
            } else if constexpr (std::is_same_v<H, digest::TSM3Hash>) {
                return "SM3 " + digest::SM3ToStr(hash);
            } else if constexpr (std::is_same_v<H, digest::TBLAKE2Hash>) {
                return "BLAKE2/" + std::to_string(static_cast<int>(hash.HashSize)) + "/" +
                       std::to_string(hash.HashBits) + " " + digest::BLAKE2ToStr(hash);
            } else if constexpr (std::is_same_v<H, digest::TBLAKE3Hash>) {
                return "BLAKE3/" + std::to_string(static_cast<int>(hash.Mode)) + "/" + std::to_string(hash.HashBits) +
                       " " + digest::BLAKE3ToStr(hash);
            } else {
                return "Checksum/" + std::to_string(static_cast<int>(hash.Kind)) + " " + digest::ChecksumToStr(hash);
            }
        },
        value);
}

inline std::vector<std::string> Described(const digest::TMultiHash& values) {
    std::vector<std::string> texts;
    for (const digest::TMultiValue& value : values) texts.push_back(Describe(value));
    return texts;
}

// The value the request's own unit gives for `message`.
inline digest::TMultiValue UnitValue(const digest::TMultiRequest& request, const std::string& message) {
    const void* p = message.data();
    const std::size_t n = message.size();
    const digest::TDigestInfo& row = *request.Digest;
    switch (row.Unit) {
        case digest::TDigestUnit::MD5: return digest::MemoryMD5(p, n);
        case digest::TDigestUnit::SHA1: return digest::MemorySHA1(p, n);
        case digest::TDigestUnit::SHA2: return digest::MemorySHA2(row.SHA2Size, p, n);
        case digest::TDigestUnit::SHA3: return digest::MemorySHA3(row.SHA3Size, p, n, request.HashBits);
        case digest::TDigestUnit::SM3: return digest::MemorySM3(p, n);
        case digest::TDigestUnit::BLAKE2:
            return digest::MemoryBLAKE2(static_cast<digest::TBLAKE2HashSize>(row.Variant), p, n, request.HashBits);
        case digest::TDigestUnit::BLAKE3: return digest::MemoryBLAKE3(digest::TBLAKE3Mode::Hash, p, n, request.HashBits);
        case digest::TDigestUnit::Checksum: break;
    }
    const auto kind = static_cast<digest::TChecksumKind>(row.Variant);
    const auto crc = [&](const digest::TCRC32Hash& hash) {
        return digest::TChecksumValue{kind, hash.Value, hash.Length};
    };
    const auto sum = [&](const digest::TSumHash& hash) { return digest::TChecksumValue{kind, hash.Value, hash.Blocks}; };
    switch (kind) {
        case digest::TChecksumKind::BSD: return sum(digest::MemoryBSD(p, n));
        case digest::TChecksumKind::SysV: return sum(digest::MemorySysV(p, n));
        case digest::TChecksumKind::CRC: return crc(digest::MemoryCRC(p, n));
        case digest::TChecksumKind::CRC32B: return crc(digest::MemoryCRC32B(p, n));
        case digest::TChecksumKind::CRC32C: break;
    }
    return crc(digest::MemoryCRC32C(p, n));
}

// The descriptions of the units' values of every request of the set.
inline std::vector<std::string> Expected(const digest::TMultiSet& set, const std::string& message) {
    std::vector<std::string> texts;
    for (const digest::TMultiRequest& request : set.Requests()) texts.push_back(Describe(UnitValue(request, message)));
    return texts;
}

// A random set: up to 25 requests drawn from the catalogue's digests, the
// variable-length ones with random whole-byte lengths up to past the rate
// (up to their longest, where they have one).
inline digest::TMultiSet RandomSet() {
    digest::TMultiSet set;
    const std::size_t count = 1 + RandomBelow(25);
    for (std::size_t i = 0; i < count; ++i) {
        const digest::TDigestInfo& row = digest::kDigests[RandomBelow(std::size(digest::kDigests))];
        const std::size_t most = row.MaxBits != 0 ? row.MaxBits / 8 + 1 : 300;
        set.Add(row, static_cast<std::uint32_t>(8 * RandomBelow(most)));
    }
    return set;
}

}  // namespace testing_support
