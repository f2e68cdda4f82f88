// The digests a run asks for, as rows of the library's catalogue with their
// output lengths, and the tags that name them in BSD-style lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "digest/catalogue.h"

namespace digestsum {

// One requested digest: its catalogue row and its length in bits (the fixed
// length, or the chosen one of a variable-length digest).
struct TAlgorithm {
    const digest::TDigestInfo* Info = nullptr;
    std::uint32_t Bits = 0;

    // The tag of BSD-style lines: the catalogue's ("SHA256", "SHAKE128"),
    // with "-<bits>" after it for a variable-length digest at a length other
    // than its default ("SHAKE128-512"), as cksum names BLAKE2b lengths.
    std::string Tag() const;
    std::size_t Bytes() const { return Bits / 8; }
    // The catalogue's rows are the library's own, one of each digest.
    bool SameDigest(const TAlgorithm& other) const { return Info == other.Info; }
    bool operator==(const TAlgorithm& other) const { return SameDigest(other) && Bits == other.Bits; }
};

// The longest variable-length output digestsum writes, in bits.
inline constexpr std::uint32_t kMaxVariableBits = 65536;

// Whether a variable-length digest can be `bits` long: at most its longest
// (BLAKE2b 512 bits), or kMaxVariableBits where its output goes on.
constexpr bool LengthFits(const digest::TDigestInfo& row, std::uint32_t bits) {
    return bits <= (row.MaxBits != 0 ? row.MaxBits : kMaxVariableBits);
}

// Every name -a takes, in the catalogue's order, then the families.
std::vector<std::string_view> AlgorithmNames();

// The cksum-style families whose --length names one of their members
// ("sha2", "sha3"), in the catalogue's order; the catalogue's own text, so
// that a view of it outlives anything.
std::vector<std::string_view> Families();

// The valid sizes of a family ("sha2", "sha3") in bits, smallest first;
// empty for another name.
std::vector<std::uint32_t> FamilySizes(std::string_view family);

// The row named by a family and a size ("sha3", 256 -> sha3-256), or nullptr.
const digest::TDigestInfo* FamilyMember(std::string_view family, std::uint32_t bits);

// The algorithm of a BSD tag or an OpenSSL `dgst` name: the exact tag of a
// row (its default length), or a variable-length row's tag followed by
// "-<bits>". Nothing for anything else.
std::optional<TAlgorithm> AlgorithmOfTag(std::string_view tag);
std::optional<TAlgorithm> AlgorithmOfOpenSSLName(std::string_view name);

// The name before the parenthesis of a tagged list line: a BSD tag
// ("SHA256", "SHAKE128-512") or an OpenSSL name ("SHA2-256", "SHAKE-128").
// OpenSSL names no length: a variable-length digest so named is as long as
// the line's digest (LengthFromDigest), not of its default length.
struct TLineTag {
    TAlgorithm Algorithm;
    bool LengthFromDigest = false;
};
std::optional<TLineTag> AlgorithmOfLineTag(std::string_view name);

// The digests that an untagged line is guessed to hold when no algorithm is
// given, as `shasum -c` guesses them from the digest's width (the
// catalogue's Guessed rows: md5, sha1, sha224, sha256, sha384, sha512).
std::vector<TAlgorithm> GuessedAlgorithms();

// The digests of --all (the catalogue's nineteen), and the digest of a run
// that names none.
std::vector<TAlgorithm> AllAlgorithms();
TAlgorithm DefaultAlgorithm();

// The names that --length gives a length or a size to, in the catalogue's
// order: the variable-length digests, then the families.
std::vector<std::string_view> LengthNames();

// The members of a family ("sha2", "sha3") at each of its sizes.
std::vector<TAlgorithm> FamilyMembers(std::string_view family);

// The name a warning gives a family: "SHA2", "SHA3".
std::string FamilyTag(std::string_view family);

// The widths of a digest of `bytes` bytes as text.
constexpr std::size_t HexWidth(std::size_t bytes) { return bytes * 2; }
constexpr std::size_t Base64Width(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

}  // namespace digestsum
