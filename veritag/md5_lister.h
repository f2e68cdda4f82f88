// The Windows build of veritag: a plain MD5 lister without options. It prints
// one digest line per named file, from the last name on the command line to
// the first, in the layout of a text-mode digest-list entry.
#pragma once

#include <cstddef>
#include <cstdio>

#include "veritag/md5_digest.h"

namespace veritag {

enum ListerStatus : int {
    kListerOk = 0,       // at least one name given; file errors do not count
    kListerTrouble = 1,  // no name given (usage text shown), or standard
                         // output could not be written
};

// Size of each read request of the lister.
inline constexpr std::size_t kListerRequestSize = 32768;

// The whole program over the given streams; returns the exit status.
int run_md5_lister(int argc, char* const argv[], std::FILE* out, std::FILE* err);

}  // namespace veritag
