// The streaming MD5 engine of the MD5 tools (both veritag builds): the
// digest of everything left in an open stream, on the digest library's
// incremental MD5 entry points, so the suite keeps a single MD5
// implementation.
#pragma once

#include <cstddef>
#include <cstdio>

#include "listers/stream_digest.h"

namespace veritag {

// RFC 1321 digest bytes: A, B, C, D, each least significant byte first.
using Md5Digest = listers::DigestBytes<listers::Md5>;

// Size of each read request of digest_stream, unless the caller chooses one.
inline constexpr std::size_t kStreamRequestSize = 1024;

// Digest of everything that can still be read from `stream`, read in
// `request_size`-byte requests. Returns 0, or -1 when the stream reported a
// read error; the digest is written in both cases, over what was read.
inline int digest_stream(std::FILE* stream, Md5Digest& digest, std::size_t request_size = kStreamRequestSize) {
    return listers::digest_stream<listers::Md5>(stream, digest, request_size) ? -1 : 0;
}

}  // namespace veritag
