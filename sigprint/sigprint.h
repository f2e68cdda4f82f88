// sigprint: prints the SHA-1 digest of every named file, one line per file in
// command-line order: 40 lowercase hexadecimal digits, two spaces, the name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>

#include "digest/sha1.h"

namespace sigprint {

enum ExitStatus : int {
    kExitOk = 0,       // every name handled, unopenable files included
    kExitFailure = 1,  // no name given, a read error stopped the run, or
                       // standard output could not be written
};

// FIPS 180-4 digest bytes: H0 to H4, each most significant byte first.
using Sha1Digest = std::array<unsigned char, 20>;

// The streaming SHA-1 engine, on the digest library's incremental SHA-1
// entry points, so the suite keeps a single SHA-1 implementation.
struct Sha1Context {
    digest::TSHA1Context state;
};

// Starts (or restarts) the context with FIPS 180-4's start values.
void sha1_begin(Sha1Context& context);
// Adds `length` bytes (0 included) to the message.
void sha1_add(Sha1Context& context, const void* bytes, std::size_t length);
// Pads the message and writes the digest; begin again before another use.
void sha1_end(Sha1Context& context, Sha1Digest& digest);

// Size of each read request.
inline constexpr std::size_t kReadRequestSize = 4096;

// The whole program over the given streams; returns the exit status.
int run_sigprint(int argc, char* const argv[], std::FILE* out, std::FILE* err);

}  // namespace sigprint
