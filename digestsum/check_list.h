// The lines of a digest list as check mode reads them, one line at a time:
// a pure function of the line, the rules of the command line, and the one
// thing an earlier line decides (whether untagged lines are in the reversed
// form), so that any loop over a list, whole or streamed, can call it.
//
// The grammar is md5sum's, sha256sum's and cksum's:
//   - an empty line, or one whose first character is '#', is passed over;
//     a carriage return before the line's end is no part of it;
//   - blanks (spaces and tabs) before the line are skipped, then a
//     backslash marks a line whose name is escaped ("\\\\" a backslash,
//     "\\n" a newline, "\\r" a carriage return; any other backslash makes
//     the line improper);
//   - a tagged line: TAG, blanks, "(", NAME, ")" (the line's last one),
//     blanks, "=", blanks, DIGEST, where TAG is a BSD tag ("SHA256",
//     "SHAKE128-512") or an OpenSSL name ("SHA2-256", "SHAKE-128"); the
//     blanks may be none; NAME may be empty. A line that starts so but is
//     no tagged line may still be an untagged one whose base64 digest
//     spells a tag;
//   - an untagged line: DIGEST, one blank, then either a mode marker (' ' or
//     '*') and NAME (the GNU form), or NAME alone (the reversed form of BSD
//     `md5 -r`). The first untagged line of a run with a proper digest and a
//     name decides which of the two the run's untagged lines are in; in the
//     reversed form a name may start with a space or '*'.
// A DIGEST is hexadecimal of either case or base64 (padded, its unused bits
// zero) of the digest's width. A NAME is cut at a NUL, as a C string would
// be; a tagged line's DIGEST too (so a NUL may end it). A list read from
// standard input cannot name standard input ("-").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "digestsum/algorithms.h"

namespace digestsum {

// What the command line says about the lines to accept.
struct TListRules {
    // The digests accepted; with none here and no family, any. With exactly
    // one, an untagged line is of that digest; otherwise its digest is
    // guessed from its width.
    std::vector<TAlgorithm> Algorithms;
    // Families ("sha2", "sha3") named without a length: any of their
    // members, of the width of the line's digest.
    std::vector<std::string_view> Families;
    // With a variable-length digest: whether its length was given, and so
    // must match, or comes from the line.
    bool LengthGiven = false;
    // The list is standard input, which it then cannot name.
    bool FromStandardInput = false;
};

// How the run's untagged lines are written, once a line has decided it.
enum class TUntaggedForm { Undecided, GNU, Reversed };

struct TListState {
    TUntaggedForm Form = TUntaggedForm::Undecided;
    bool operator==(const TListState&) const = default;
};

struct TListEntry {
    std::string Name;
    TAlgorithm Algorithm;
    std::vector<unsigned char> Expected;
    bool operator==(const TListEntry&) const = default;
};

enum class TLineKind { Blank, Improper, Entry };

struct TParsedLine {
    TLineKind Kind = TLineKind::Improper;
    TListEntry Entry;
    // The digest an improper line's warning names ("SHA256"): the one the
    // command line gives, else the line's own tag; empty when neither is
    // known.
    std::string Named;
    bool operator==(const TParsedLine&) const = default;
};

// One line without its newline.
TParsedLine ParseListLine(std::string_view line, const TListRules& rules, TListState& state);

}  // namespace digestsum
