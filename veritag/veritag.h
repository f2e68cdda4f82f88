// veritag: prints the MD5 digests of files or of standard input as a digest
// list, or checks the files named in such a list against their digests.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "veritag/md5_digest.h"

namespace veritag {

enum ExitStatus : int {
    kExitOk = 0,             // everything digested, every checked file matched
    kExitMismatch = 1,       // check: some digest differed, all files read
    kExitTrouble = 2,        // usage text, or a file could not be opened or read
    kExitNothingChecked = 3, // check: no file was compared at all
};

// The options that the scanner is given: c, b, v and h, and p with an
// argument (p and h are known only so that they end with the usage text).
inline constexpr const char* kOptionString = "cbvp:h";

// Results of read_list_line.
enum ListLine : int {
    kListEnd = -1,     // end of the list, or it could not be read
    kListSkip = 0,     // not an entry; passed over
    kListText = 1,     // entry with the text-mode marker " "
    kListBinary = 2,   // entry with the binary-mode marker "*"
};

// A list line is taken in at most this many characters at a time.
inline constexpr std::size_t kListLineLimit = 1023;
// Longest file name accepted from a list.
inline constexpr std::size_t kListNameLimit = 254;

struct Settings {
    const char* program = "veritag";  // the program name as invoked
    bool check = false;
    bool verbose = false;
    bool binary = false;
    std::FILE* out = stdout;  // digest lines
    std::FILE* err = stderr;  // everything else
};

// Reads one line of a digest list. For kListText and kListBinary it fills in
// the digest and the file name. A line longer than kListLineLimit is consumed
// whole and skipped, since its name is longer than kListNameLimit.
int read_list_line(const Settings& settings, std::FILE* list, Md5Digest& digest, std::string& name);

// Checks every entry of `list` and returns the exit status. `list_name`
// names the list in a read error report; null means standard input.
int check_list(const Settings& settings, std::FILE* list, const char* list_name);

// The whole program: options, then generate or check mode. `in` is the
// standard input whose digest is taken or whose list is checked.
int run_veritag(int argc, char* argv[], std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace veritag
