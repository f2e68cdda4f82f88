#include "digestsum/algorithms.h"

#include <cctype>
#include <charconv>

namespace digestsum {

namespace {

// The catalogue names that untagged lines are guessed to hold, by width.
constexpr std::string_view kGuessed[] = {"md5", "sha1", "sha224", "sha256", "sha384", "sha512"};

std::optional<std::uint32_t> ParseBits(std::string_view text) {
    std::uint32_t bits = 0;
    if (text.empty() || text[0] == '0') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bits);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (bits % 8 != 0 || bits > kMaxVariableBits) return std::nullopt;
    return bits;
}

// `tag` as a row's own tag (or OpenSSL name), or as a variable-length row's
// followed by "-<bits>".
template <class NameOf>
std::optional<TAlgorithm> Lookup(std::string_view tag, NameOf nameOf) {
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        if (!nameOf(row).empty() && nameOf(row) == tag) return TAlgorithm{&row, row.DefaultBits};
    }
    const std::size_t dash = tag.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint32_t> bits = ParseBits(tag.substr(dash + 1));
    if (!bits) return std::nullopt;
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        if (row.Variable() && !nameOf(row).empty() && nameOf(row) == tag.substr(0, dash)) {
            return TAlgorithm{&row, *bits};
        }
    }
    return std::nullopt;
}

}  // namespace

std::string TAlgorithm::Tag() const {
    std::string tag(Info->Tag);
    if (Info->Variable() && Bits != Info->DefaultBits) tag.append(1, '-').append(std::to_string(Bits));
    return tag;
}

std::vector<std::string_view> AlgorithmNames() {
    std::vector<std::string_view> names;
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) names.push_back(row.Name);
    names.push_back(kSHA2Family);
    names.push_back(kSHA3Family);
    return names;
}

std::vector<std::uint32_t> FamilySizes(std::string_view family) {
    std::vector<std::uint32_t> sizes;
    for (std::uint32_t bits = 8; bits <= 512; bits += 8) {
        if (FamilyMember(family, bits) != nullptr) sizes.push_back(bits);
    }
    return sizes;
}

const digest::TDigestInfo* FamilyMember(std::string_view family, std::uint32_t bits) {
    // The members are named by the family and the size: sha256, sha3-256.
    std::string name;
    if (family == kSHA2Family) name = "sha";
    else if (family == kSHA3Family) name = "sha3-";
    else return nullptr;
    name.append(std::to_string(bits));
    const digest::TDigestInfo* row = digest::FindDigest(name);
    return row != nullptr && row->DigestBits == bits ? row : nullptr;
}

std::optional<TAlgorithm> AlgorithmOfTag(std::string_view tag) {
    return Lookup(tag, [](const digest::TDigestInfo& row) { return row.Tag; });
}

std::optional<TAlgorithm> AlgorithmOfOpenSSLName(std::string_view name) {
    return Lookup(name, [](const digest::TDigestInfo& row) { return row.OpenSSLName; });
}

std::optional<TLineTag> AlgorithmOfLineTag(std::string_view name) {
    if (const std::optional<TAlgorithm> tagged = AlgorithmOfTag(name)) return TLineTag{*tagged, false};
    if (const std::optional<TAlgorithm> named = AlgorithmOfOpenSSLName(name)) {
        return TLineTag{*named, named->Info->Variable()};
    }
    return std::nullopt;
}

std::vector<TAlgorithm> GuessedAlgorithms() {
    std::vector<TAlgorithm> guessed;
    for (const std::string_view name : kGuessed) {
        if (const digest::TDigestInfo* row = digest::FindDigest(name)) guessed.push_back({row, row->DigestBits});
    }
    return guessed;
}

std::vector<TAlgorithm> FamilyMembers(std::string_view family) {
    std::vector<TAlgorithm> members;
    for (const std::uint32_t bits : FamilySizes(family)) members.push_back({FamilyMember(family, bits), bits});
    return members;
}

std::string FamilyTag(std::string_view family) {
    std::string tag(family);
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tag;
}

}  // namespace digestsum
