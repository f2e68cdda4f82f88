// The digest of the MD5 tools (both veritag builds): MD5 bytes from the
// listers' streaming digest (listers/stream_digest.h) on the digest
// library's incremental entry points, so the suite keeps a single MD5
// implementation.
#pragma once

#include <cstddef>

#include "listers/stream_digest.h"

namespace veritag {

// RFC 1321 digest bytes: A, B, C, D, each least significant byte first.
using Md5Digest = listers::DigestBytes<listers::Md5>;

// Size of each read request of veritag's digests.
inline constexpr std::size_t kStreamRequestSize = 1024;

}  // namespace veritag
