#include "digestsum/check_list.h"

#include <algorithm>

#include "digestsum/lines.h"
#include "digestsum/texts.h"

namespace digestsum {

namespace {

constexpr std::string_view kBlanks = " \t";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view text) {
    const std::size_t start = text.find_first_not_of(kBlanks);
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// The text up to its first NUL.
std::string_view CutAtNul(std::string_view text) { return text.substr(0, text.find('\0')); }

bool Accepted(const TAlgorithm& algorithm, const TListRules& rules) {
    if (rules.Algorithms.empty() && rules.Families.empty()) return true;
    for (const TAlgorithm& asked : rules.Algorithms) {
        if (!asked.SameDigest(algorithm)) continue;
        if (!asked.Info->Variable() || !rules.LengthGiven || asked.Bits == algorithm.Bits) return true;
    }
    for (const std::string_view family : rules.Families) {
        const digest::TDigestInfo* member = FamilyMember(family, algorithm.Bits);
        if (member != nullptr && member->Name == algorithm.Info->Name) return true;
    }
    return false;
}

// The digest a warning names: the command line's one, else the line's tag.
std::string Named(const TListRules& rules, const std::optional<TLineTag>& tag) {
    if (rules.Algorithms.size() == 1 && rules.Families.empty()) return rules.Algorithms[0].Tag();
    if (rules.Families.size() == 1 && rules.Algorithms.empty()) return FamilyTag(rules.Families[0]);
    return tag ? tag->Algorithm.Tag() : std::string();
}

// The lengths in bits that a variable-length digest written as `text` has:
// as hexadecimal, then as base64 (whose padding tells the last group's
// bytes). Texts of neither form give none; FromHex and FromBase64 judge the
// digits.
std::vector<std::uint32_t> VariableLengths(std::string_view text) {
    std::vector<std::uint32_t> lengths;
    if (!text.empty() && text.size() % 2 == 0 && text.size() * 4 <= kMaxVariableBits) {
        lengths.push_back(static_cast<std::uint32_t>(text.size() * 4));
    }
    if (!text.empty() && text.size() % 4 == 0) {
        std::size_t bytes = text.size() / 4 * 3;
        if (text.back() == '=') --bytes;
        if (text.size() > 1 && text[text.size() - 2] == '=') --bytes;
        if (bytes > 0 && bytes * 8 <= kMaxVariableBits) lengths.push_back(static_cast<std::uint32_t>(bytes * 8));
    }
    return lengths;
}

// `algorithm` as a candidate for `text`: a fixed-length one, or a variable
// one at the given length, as it is; a variable one whose length is not
// given at each length the text may have.
void AddCandidates(const TAlgorithm& algorithm, bool lengthGiven, std::string_view text,
                   std::vector<TAlgorithm>& candidates) {
    if (!algorithm.Info->Variable() || lengthGiven) {
        candidates.push_back(algorithm);
        return;
    }
    for (const std::uint32_t bits : VariableLengths(text)) {
        if (LengthFits(*algorithm.Info, bits)) candidates.push_back({algorithm.Info, bits});
    }
}

struct TDecoded {
    TAlgorithm Algorithm;
    std::vector<unsigned char> Bytes;
};

// The first candidate whose digest `text` is: hexadecimal of its width
// before base64 of its width.
std::optional<TDecoded> Decode(std::string_view text, const std::vector<TAlgorithm>& candidates) {
    for (const TAlgorithm& candidate : candidates) {
        if (text.size() != HexWidth(candidate.Bytes())) continue;
        if (std::optional<std::vector<unsigned char>> bytes = FromHex(text)) return TDecoded{candidate, std::move(*bytes)};
    }
    for (const TAlgorithm& candidate : candidates) {
        if (std::optional<std::vector<unsigned char>> bytes = FromBase64(text, candidate.Bytes())) {
            return TDecoded{candidate, std::move(*bytes)};
        }
    }
    return std::nullopt;
}

// The digests an untagged line may hold: the one digest (or family) of the
// command line, else the guessed ones.
std::vector<TAlgorithm> UntaggedCandidates(std::string_view text, const TListRules& rules) {
    std::vector<TAlgorithm> candidates;
    if (rules.Algorithms.size() == 1 && rules.Families.empty()) {
        AddCandidates(rules.Algorithms[0], rules.LengthGiven, text, candidates);
    } else if (rules.Families.size() == 1 && rules.Algorithms.empty()) {
        candidates = FamilyMembers(rules.Families[0]);
    } else {
        candidates = GuessedAlgorithms();
    }
    return candidates;
}

// The name of an escaped line: "\\\\" a backslash, "\\n" a newline, "\\r" a
// carriage return; any other backslash makes the line improper.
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
        else if (next == 'r') text += '\r';
        else return std::nullopt;
    }
    return text;
}

// The entry of a line whose digest is decoded, once its name is read: the
// escapes undone (the whole name, a NUL in it included), then cut at a NUL.
TParsedLine Entry(std::string_view rawName, bool escaped, TDecoded decoded, const TListRules& rules,
                  std::string named) {
    TParsedLine parsed;
    parsed.Named = std::move(named);
    std::string name;
    if (escaped) {
        std::optional<std::string> unescaped = Unescaped(rawName);
        if (!unescaped) return parsed;
        name = std::move(*unescaped);
    } else {
        name = rawName;
    }
    name.resize(CutAtNul(name).size());
    if (rules.FromStandardInput && name == kStandardInputOperand) return parsed;
    parsed.Kind = TLineKind::Entry;
    parsed.Entry = {std::move(name), decoded.Algorithm, std::move(decoded.Bytes)};
    return parsed;
}

// "TAG (NAME) = DIGEST" and its variants, `open` the place of '(' and
// `tag` the tag before it.
TParsedLine TaggedLine(std::string_view line, std::size_t open, const TLineTag& tag, bool escaped,
                       const TListRules& rules, std::string named) {
    TParsedLine improper;
    improper.Named = named;
    const std::size_t close = line.rfind(')');
    if (close == std::string_view::npos || close < open) return improper;
    std::string_view rest = SkipBlanks(line.substr(close + 1));
    if (rest.empty() || rest[0] != '=') return improper;
    const std::string_view digest = CutAtNul(SkipBlanks(rest.substr(1)));
    std::vector<TAlgorithm> candidates;
    if (tag.LengthFromDigest) AddCandidates(tag.Algorithm, false, digest, candidates);
    else candidates.push_back(tag.Algorithm);
    std::optional<TDecoded> decoded = Decode(digest, candidates);
    if (!decoded || !Accepted(decoded->Algorithm, rules)) return improper;
    return Entry(line.substr(open + 1, close - open - 1), escaped, std::move(*decoded), rules, std::move(named));
}

// "DIGEST  NAME", "DIGEST *NAME" or, reversed, "DIGEST NAME".
TParsedLine UntaggedLine(std::string_view line, bool escaped, const TListRules& rules, TListState& state,
                         std::string named) {
    TParsedLine improper;
    improper.Named = named;
    const std::size_t blank = line.find_first_of(kBlanks);
    if (blank == std::string_view::npos) return improper;
    const std::string_view digest = line.substr(0, blank);
    std::optional<TDecoded> decoded = Decode(digest, UntaggedCandidates(digest, rules));
    if (!decoded || !Accepted(decoded->Algorithm, rules)) return improper;
    std::string_view name = line.substr(blank + 1);
    if (name.empty()) return improper;
    // A mode marker with a name after it is the GNU form, unless the run is
    // in the reversed form; the form once decided holds for the run, so
    // that the two are never mixed.
    const bool marked = name.size() > 1 && (name[0] == ' ' || name[0] == '*');
    if (!marked) {
        if (state.Form == TUntaggedForm::GNU) return improper;
        state.Form = TUntaggedForm::Reversed;
    } else if (state.Form != TUntaggedForm::Reversed) {
        state.Form = TUntaggedForm::GNU;
        name.remove_prefix(1);
    }
    return Entry(name, escaped, std::move(*decoded), rules, std::move(named));
}

}  // namespace

TParsedLine ParseListLine(std::string_view line, const TListRules& rules, TListState& state) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') return {TLineKind::Blank, {}, {}};
    line = SkipBlanks(line);
    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped) line.remove_prefix(1);
    // A tagged line starts with a tag and the parenthesis, blanks between.
    std::optional<TLineTag> tag;
    const std::size_t open = line.find('(');
    if (open != std::string_view::npos) {
        std::string_view name = line.substr(0, open);
        while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
        tag = AlgorithmOfLineTag(name);
    }
    std::string named = Named(rules, tag);
    if (!tag) return UntaggedLine(line, escaped, rules, state, std::move(named));
    TParsedLine parsed = TaggedLine(line, open, *tag, escaped, rules, named);
    if (parsed.Kind == TLineKind::Entry) return parsed;
    // A base64 digest can spell a tag ("SHA1" is 3 bytes of a SHAKE digest)
    // with a name starting with '(' after it: a line that is no tagged one
    // is read as untagged, the run's form changed only by an entry.
    TListState tried = state;
    TParsedLine untagged = UntaggedLine(line, escaped, rules, tried, named);
    if (untagged.Kind != TLineKind::Entry) return parsed;
    state = tried;
    return untagged;
}

}  // namespace digestsum
