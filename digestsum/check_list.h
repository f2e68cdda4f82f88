// The lines of a digest list as check mode reads them: GNU lines
// ("HEX  NAME", "HEX *NAME"), BSD lines ("TAG (NAME) = HEX") of every tag
// digestsum writes, OpenSSL `dgst` lines ("SHA2-256(NAME)= HEX"), digests in
// hexadecimal of either case or in base64, names escaped as md5sum escapes
// them. Blank lines and lines starting with '#' are passed over.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "digestsum/algorithms.h"

namespace digestsum {

// What the command line says about the lines to accept.
struct TListRules {
    // The digests accepted (any when empty). With exactly one, a GNU line is
    // of that digest; otherwise its digest is guessed from its length.
    std::vector<TAlgorithm> Algorithms;
    // With a variable-length digest: whether its length was given, and so
    // must match, or comes from the line.
    bool LengthGiven = false;
};

struct TListEntry {
    std::string Name;
    TAlgorithm Algorithm;
    std::vector<unsigned char> Expected;
};

enum class TLineKind { Blank, Improper, Entry };

struct TParsedLine {
    TLineKind Kind = TLineKind::Improper;
    TListEntry Entry;
};

// One line without its end ('\n', and a '\r' before it).
TParsedLine ParseListLine(std::string_view line, const TListRules& rules);

}  // namespace digestsum
