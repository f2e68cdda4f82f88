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
    // Rows are compared by name: a program linked to the shared library holds
    // a copy of the catalogue's rows of its own beside the library's, and
    // FindDigest answers from the library's.
    bool SameDigest(const TAlgorithm& other) const { return Info->Name == other.Info->Name; }
    bool operator==(const TAlgorithm& other) const { return SameDigest(other) && Bits == other.Bits; }
};

// The cksum-style family names that take their size from --length.
inline constexpr std::string_view kSHA2Family = "sha2";
inline constexpr std::string_view kSHA3Family = "sha3";

// The longest variable-length output digestsum writes, in bits.
inline constexpr std::uint32_t kMaxVariableBits = 65536;

// Every name -a takes, in the catalogue's order, then the two families.
std::vector<std::string_view> AlgorithmNames();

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

// The digest that an untagged line of `hexDigits` hexadecimal digits holds
// when no algorithm is given, as `shasum -c` guesses it: 32 md5, 40 sha1,
// 56 sha224, 64 sha256, 96 sha384, 128 sha512.
std::optional<TAlgorithm> AlgorithmOfLength(std::size_t hexDigits);

}  // namespace digestsum
