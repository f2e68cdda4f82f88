// What the listers write, alike in every one of them: digests as lower-case
// hexadecimal text, and standard output that reports a reader gone away as
// a write error.
#pragma once

#include <cstddef>
#include <cstdio>

namespace listers {

// Two lower-case hexadecimal digits per byte, first byte first.
void print_hex(std::FILE* out, const unsigned char* bytes, std::size_t count);

template <class Bytes>
void print_hex(std::FILE* out, const Bytes& bytes) {
    print_hex(out, bytes.data(), bytes.size());
}

// Lets a write to a pipe whose reader has gone fail with EPIPE, to be
// reported as a write error, instead of ending the program silently by
// SIGPIPE. Windows has no such signal.
void report_broken_pipes();

}  // namespace listers
