// sigprint: prints the SHA-1 digest of every named file, one line per file in
// command-line order: 40 lowercase hexadecimal digits, two spaces, the name.
#pragma once

#include <cstddef>
#include <cstdio>

namespace sigprint {

enum ExitStatus : int {
    kExitOk = 0,       // every name handled, unopenable files included
    kExitFailure = 1,  // no name given, a read error stopped the run, or
                       // standard output could not be written
};

// Size of each read request.
inline constexpr std::size_t kReadRequestSize = 4096;

// The whole program over the given streams; returns the exit status.
int run_sigprint(int argc, char* const argv[], std::FILE* out, std::FILE* err);

}  // namespace sigprint
