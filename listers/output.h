// What the listers write, alike in every one of them: digests as lower-case
// hexadecimal text, list lines that keep every file name readable, the
// report of an exhausted memory, and standard output that reports a reader
// gone away as a write error.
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

// One line of a digest list: the digest, `separator` (two characters: a
// space and the mode marker) and the name, then a newline. A name holding a
// newline would break the line in two; such a name is written the way GNU
// md5sum and sha1sum write it, which their readers and ours take back: a
// backslash in front of the digest, and "\\" for each backslash and "\n"
// for each newline of the name. Every other name is written as it is.
void print_entry(std::FILE* out, const unsigned char* digest, std::size_t count, const char* separator,
                 const char* name);

template <class Bytes>
void print_entry(std::FILE* out, const Bytes& digest, const char* separator, const char* name) {
    print_entry(out, digest.data(), digest.size(), separator, name);
}

// Which names a list line writes in the escaped form. GNU coreutils escapes
// a name holding a newline everywhere; in the lines that md5sum and sha256sum
// write (not in the results of their check mode) also one holding a
// backslash.
enum class Escaping { Newline, NewlineOrBackslash };

bool needs_escape(const char* name, Escaping escaping);

// The name as a list line holds it: as it is, or with "\\" for each
// backslash and "\n" for each newline when `escaped` (the line then starts
// with a backslash, which the caller writes).
void print_name(std::FILE* out, const char* name, bool escaped);

// The one line a lister writes when memory runs out: "<program>: memory
// exhausted".
void report_memory_exhausted(std::FILE* err, const char* program);

// Lets a write to a pipe whose reader has gone fail with EPIPE, to be
// reported as a write error, instead of ending the program silently by
// SIGPIPE. Windows has no such signal.
void report_broken_pipes();

}  // namespace listers
