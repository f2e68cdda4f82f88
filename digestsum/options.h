// The command line of digestsum: GNU options read by getopt_long, checked for
// conflicts, with the help and version texts.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "digestsum/algorithms.h"

namespace digestsum {

enum class TProgressMode { Auto, On, Off };

struct TOptions {
    // The digests asked for, in the order asked; in check mode the ones whose
    // lines are accepted (empty: any).
    std::vector<TAlgorithm> Algorithms;
    // In check mode, the families (sha2, sha3) named without --length: their
    // lines are accepted at any of the family's sizes.
    std::vector<std::string_view> Families;
    // Whether --length was given: in check mode a variable-length digest's
    // lines must then be of that length, else any length is taken.
    bool LengthGiven = false;
    bool Tagged = false;     // BSD-style lines
    char Marker = ' ';       // '*' with --binary
    bool Zero = false;       // NUL-ended lines without escaping
    bool Base64 = false;     // digests in base64
    bool Raw = false;        // the digest's bytes alone
    bool Check = false;
    bool IgnoreMissing = false;
    bool Quiet = false;
    bool Status = false;
    bool Strict = false;
    bool Warn = false;
    bool Recursive = false;
    unsigned Threads = 1;
    TProgressMode Progress = TProgressMode::Auto;
    std::vector<std::string> Files;  // the operands; "-" alone when none
    // No operand was given: standard input stands in for one, and the
    // checksums' lines (cksum's "1219131554 3") then name no file.
    bool NoOperands = false;
};

// The outcome of reading the command line: the options to run with, or the
// status to end with at once (after --help, --version or a usage error,
// whose texts are then written).
struct TParsed {
    std::optional<TOptions> Options;
    int Status = 0;
};

TParsed ParseOptions(int argc, char* const argv[], std::FILE* out, std::FILE* err);

}  // namespace digestsum
