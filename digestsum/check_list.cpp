#include "digestsum/check_list.h"

#include "digestsum/lines.h"

namespace digestsum {

namespace {

bool Accepted(const TAlgorithm& algorithm, const TListRules& rules) {
    if (rules.Algorithms.empty()) return true;
    for (const TAlgorithm& asked : rules.Algorithms) {
        if (!asked.SameDigest(algorithm)) continue;
        if (!asked.Info->Variable() || !rules.LengthGiven || asked.Bits == algorithm.Bits) return true;
    }
    return false;
}

// The name of an escaped line: "\\\\" a backslash, "\\n" a newline, any
// other backslash makes the line improper.
std::optional<std::string> Unescaped(std::string_view name) {
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            text += name[i];
            continue;
        }
        if (i + 1 == name.size()) return std::nullopt;
        const char next = name[++i];
        if (next == '\\') text += '\\';
        else if (next == 'n') text += '\n';
        else return std::nullopt;
    }
    return text;
}

// The digest of an entry in hexadecimal or base64 text of its length.
std::optional<std::vector<unsigned char>> DigestOf(std::string_view text, const TAlgorithm& algorithm) {
    if (text.size() == algorithm.Bytes() * 2) {
        if (auto bytes = FromHex(text)) return bytes;
    }
    return FromBase64(text, algorithm.Bytes());
}

TParsedLine Entry(std::string_view name, bool escaped, std::optional<TAlgorithm> algorithm,
                  std::string_view digest, const TListRules& rules) {
    TParsedLine parsed;
    if (!algorithm || !Accepted(*algorithm, rules) || name.empty()) return parsed;
    std::optional<std::string> shown = escaped ? Unescaped(name) : std::string(name);
    std::optional<std::vector<unsigned char>> expected = DigestOf(digest, *algorithm);
    if (!shown || !expected) return parsed;
    parsed.Kind = TLineKind::Entry;
    parsed.Entry = {std::move(*shown), *algorithm, std::move(*expected)};
    return parsed;
}

// "TAG (NAME) = DIGEST"
std::optional<TParsedLine> TaggedLine(std::string_view line, bool escaped, const TListRules& rules) {
    const std::size_t open = line.find(" (");
    if (open == std::string_view::npos) return std::nullopt;
    const std::optional<TAlgorithm> algorithm = AlgorithmOfTag(line.substr(0, open));
    if (!algorithm) return std::nullopt;
    const std::size_t close = line.rfind(") = ");
    if (close == std::string_view::npos || close < open + 2) return TParsedLine{};
    return Entry(line.substr(open + 2, close - open - 2), escaped, algorithm, line.substr(close + 4), rules);
}

// "NAME(FILE)= DIGEST", NAME OpenSSL's or a tag.
std::optional<TParsedLine> OpenSSLLine(std::string_view line, bool escaped, const TListRules& rules) {
    const std::size_t open = line.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, open);
    std::optional<TAlgorithm> algorithm = AlgorithmOfOpenSSLName(name);
    if (!algorithm) algorithm = AlgorithmOfTag(name);
    if (!algorithm) return std::nullopt;
    const std::size_t close = line.rfind(")= ");
    if (close == std::string_view::npos || close < open + 1) return TParsedLine{};
    const std::string_view digest = line.substr(close + 3);
    // OpenSSL names no length: a variable-length digest is as long as its
    // digits (SHAKE-128 writes 128 bits unless told otherwise).
    if (algorithm->Info->Variable() && digest.size() % 2 == 0 && !digest.empty() &&
        digest.size() * 4 <= kMaxVariableBits) {
        algorithm->Bits = static_cast<std::uint32_t>(digest.size() * 4);
    }
    return Entry(line.substr(open + 1, close - open - 1), escaped, algorithm, digest, rules);
}

// "DIGEST  NAME" or "DIGEST *NAME"
TParsedLine UntaggedLine(std::string_view line, bool escaped, const TListRules& rules) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space + 2 > line.size()) return {};
    if (line[space + 1] != ' ' && line[space + 1] != '*') return {};
    const std::string_view digest = line.substr(0, space);
    std::optional<TAlgorithm> algorithm;
    if (rules.Algorithms.size() == 1) {
        algorithm = rules.Algorithms[0];
        // A variable length not given is the line's.
        if (algorithm->Info->Variable() && !rules.LengthGiven) {
            if (digest.size() % 2 != 0 || digest.empty() || digest.size() * 4 > kMaxVariableBits) return {};
            algorithm->Bits = static_cast<std::uint32_t>(digest.size() * 4);
        }
    } else {
        algorithm = AlgorithmOfLength(digest.size());
    }
    return Entry(line.substr(space + 2), escaped, algorithm, digest, rules);
}

}  // namespace

TParsedLine ParseListLine(std::string_view line, const TListRules& rules) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line[start] == '#') return {TLineKind::Blank, {}};
    line.remove_prefix(start);
    const bool escaped = line[0] == '\\';
    if (escaped) line.remove_prefix(1);
    if (auto parsed = TaggedLine(line, escaped, rules)) return *parsed;
    if (auto parsed = OpenSSLLine(line, escaped, rules)) return *parsed;
    return UntaggedLine(line, escaped, rules);
}

}  // namespace digestsum
