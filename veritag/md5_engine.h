// The streaming MD5 engine of the MD5 tools: a context fed with runs of bytes
// of any length, and the digest of everything left in an open stream. It runs
// on the digest library's incremental MD5 entry points, so the suite keeps a
// single MD5 implementation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>

#include "digest/md5.h"

namespace veritag {

// RFC 1321 digest bytes: A, B, C, D, each least significant byte first.
using Md5Digest = std::array<unsigned char, 16>;

struct Md5Context {
    digest::TMD5Context state;
};

// Starts (or restarts) the context with RFC 1321's start values.
void md5_begin(Md5Context& context);
// Adds `length` bytes (0 included) to the message.
void md5_add(Md5Context& context, const void* bytes, std::size_t length);
// Pads the message and writes the digest; begin again before another use.
void md5_end(Md5Context& context, Md5Digest& digest);

// Size of each read request of digest_stream, unless the caller chooses one.
inline constexpr std::size_t kStreamRequestSize = 1024;

// Digest of everything that can still be read from `stream`, read in
// `request_size`-byte requests. Returns 0, or -1 when the stream reported a
// read error; the digest is written in both cases, over what was read.
int digest_stream(std::FILE* stream, Md5Digest& digest, std::size_t request_size = kStreamRequestSize);

// Size of the stdio buffer given to every file opened for its digest. The read
// requests stay as they are; with stdio's default buffer (often 4096 bytes)
// each of them would cost a system call of its own.
inline constexpr std::size_t kFileBufferSize = 128 * 1024;

// A file opened for its digest, with a kFileBufferSize stdio buffer that lives
// as long as the stream; closed on destruction. Empty until open() succeeds.
class DataFile {
public:
    DataFile() = default;
    DataFile(const char* name, const char* mode) { open(name, mode); }
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile();

    // Opens `name` (once per object); on failure the stream stays empty and
    // errno tells why.
    void open(const char* name, const char* mode);
    std::FILE* get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }

private:
    std::unique_ptr<char[]> buffer_;
    std::FILE* file_ = nullptr;
};

// Writes the digest as 32 lowercase hexadecimal digits, first byte first.
void print_digest(std::FILE* out, const Md5Digest& digest);

}  // namespace veritag
