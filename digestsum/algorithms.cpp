/*
 * Turns the names a run uses into catalogue rows with lengths, and builds the lists that options
 * need from the catalogue's flags (Guessed, InAll, Default, Family). Each function scans
 * digest::DigestCatalogue() afresh and keeps no state. Name lookups try an exact tag first, then a
 * variable-length row's tag with a "-<bits>" suffix. FamilyMembers builds on FamilySizes and
 * FamilyMember.
 */
#include "digestsum/algorithms.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace digestsum {

namespace {

// Rejects empty text, a leading zero ("0", "0256"), trailing non-digits, overflow, and lengths
// that are not whole bytes or exceed kMaxVariableBits. For example, "512" gives 512, while "100"
// gives nothing because 100 % 8 is 4.
std::optional<std::uint32_t> ParseBits(std::string_view text) {
    std::uint32_t bits = 0;
    if (text.empty() || text[0] == '0') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bits);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (bits % 8 != 0 || bits > kMaxVariableBits) return std::nullopt;
    return bits;
}

// `tag` as a row's own tag (or OpenSSL name), or as a variable-length row's
// followed by "-<bits>", at most the row's longest ("BLAKE2b-1024" names
// nothing).
template <class NameOf>
std::optional<TAlgorithm> Lookup(std::string_view tag, NameOf nameOf) {
    // Exact names are tried before any suffix is split off. The emptiness check stops an empty tag
    // from matching rows that have no such name.
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        if (!nameOf(row).empty() && nameOf(row) == tag) return TAlgorithm{&row, row.DefaultBits};
    }
    // The last dash splits the name, so "SHAKE-128-512" becomes the name "SHAKE-128" and the
    // length "512".
    const std::size_t dash = tag.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint32_t> bits = ParseBits(tag.substr(dash + 1));
    if (!bits) return std::nullopt;
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        if (row.Variable() && !nameOf(row).empty() && nameOf(row) == tag.substr(0, dash)) {
            // The first variable row with that name decides the result. A length beyond its limit
            // returns nothing rather than trying later rows.
            if (!LengthFits(row, *bits)) return std::nullopt;
            return TAlgorithm{&row, *bits};
        }
    }
    return std::nullopt;
}

}  // namespace

std::string TAlgorithm::Tag() const {
    std::string tag(Info->Tag);
    // The suffix appears only away from the default length, so a row at 512 bits with another
    // default is written "<tag>-512".
    if (Info->Variable() && Bits != Info->DefaultBits) tag.append(1, '-').append(std::to_string(Bits));
    return tag;
}

std::vector<std::string_view> AlgorithmNames() {
    std::vector<std::string_view> names;
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) names.push_back(row.Name);
    for (const std::string_view family : Families()) names.push_back(family);
    return names;
}

std::vector<std::string_view> Families() {
    std::vector<std::string_view> families;
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        // Rows without a family are skipped. The linear search drops repeats and keeps the
        // families in the order they first appear.
        if (!row.Family.empty() && std::find(families.begin(), families.end(), row.Family) == families.end()) {
            families.push_back(row.Family);
        }
    }
    return families;
}

std::vector<std::uint32_t> FamilySizes(std::string_view family) {
    std::vector<std::uint32_t> sizes;
    // Without this check, an empty name would gather every row that has no family.
    if (family.empty()) return sizes;
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        if (row.Family == family) sizes.push_back(row.DigestBits);
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

const digest::TDigestInfo* FamilyMember(std::string_view family, std::uint32_t bits) {
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        if (!family.empty() && row.Family == family && row.DigestBits == bits) return &row;
    }
    return nullptr;
}

std::optional<TAlgorithm> AlgorithmOfTag(std::string_view tag) {
    return Lookup(tag, [](const digest::TDigestInfo& row) { return row.Tag; });
}

std::optional<TAlgorithm> AlgorithmOfOpenSSLName(std::string_view name) {
    return Lookup(name, [](const digest::TDigestInfo& row) { return row.OpenSSLName; });
}

std::optional<TLineTag> AlgorithmOfLineTag(std::string_view name) {
    // The BSD tag wins when both readings match. Only a variable-length row found by its OpenSSL
    // name takes its length from the line's digest.
    if (const std::optional<TAlgorithm> tagged = AlgorithmOfTag(name)) return TLineTag{*tagged, false};
    if (const std::optional<TAlgorithm> named = AlgorithmOfOpenSSLName(name)) {
        return TLineTag{*named, named->Info->Variable()};
    }
    return std::nullopt;
}

std::vector<TAlgorithm> GuessedAlgorithms() {
    std::vector<TAlgorithm> guessed;
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        if (row.Guessed) guessed.push_back({&row, row.DefaultBits});
    }
    return guessed;
}

std::vector<TAlgorithm> AllAlgorithms() {
    std::vector<TAlgorithm> all;
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        if (row.InAll) all.push_back({&row, row.DefaultBits});
    }
    return all;
}

TAlgorithm DefaultAlgorithm() {
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        if (row.Default) return {&row, row.DefaultBits};
    }
    // If no row is marked Default, the result has a null Info and zero Bits.
    return {};
}

std::vector<std::string_view> LengthNames() {
    std::vector<std::string_view> names;
    for (const digest::TDigestInfo& row : digest::DigestCatalogue()) {
        if (row.Variable()) names.push_back(row.Name);
    }
    for (const std::string_view family : Families()) names.push_back(family);
    return names;
}

std::vector<TAlgorithm> FamilyMembers(std::string_view family) {
    std::vector<TAlgorithm> members;
    for (const std::uint32_t bits : FamilySizes(family)) members.push_back({FamilyMember(family, bits), bits});
    return members;
}

std::string FamilyTag(std::string_view family) {
    std::string tag(family);
    // Each byte goes through unsigned char, because std::toupper is undefined for negative char
    // values.
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tag;
}

}  // namespace digestsum
