// The streaming digest of the listers: everything left in an open stdio
// stream, read in requests of a fixed size, through the digest library's
// incremental entry points. One digest unit is described by a small type:
//   Hash, Context            its record and context handle
//   kOrder                   the byte order of the record's words
//   Init(), Update(c, p, n), Final(c)
#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <new>
#include <vector>

#include "digest/core/word_digest.h"
#include "digest/errors.h"
#include "digest/md5.h"
#include "digest/sha1.h"

namespace listers {

struct Md5 {
    using Hash = digest::TMD5Hash;
    using Context = digest::TMD5Context;
    static constexpr digest::ByteOrder kOrder = digest::MD5Traits::kOrder;
    static Context Init() { return digest::InitMD5(); }
    static void Update(Context& c, const void* p, std::size_t n) { digest::UpdateMD5(c, p, n); }
    static Hash Final(Context& c) { return digest::FinalMD5(c); }
};

struct Sha1 {
    using Hash = digest::TSHA1Hash;
    using Context = digest::TSHA1Context;
    static constexpr digest::ByteOrder kOrder = digest::SHA1Traits::kOrder;
    static Context Init() { return digest::InitSHA1(); }
    static void Update(Context& c, const void* p, std::size_t n) { digest::UpdateSHA1(c, p, n); }
    static Hash Final(Context& c) { return digest::FinalSHA1(c); }
};

// The digest bytes of a unit, in the order of its standard.
template <class Unit>
using DigestBytes = std::array<unsigned char, digest::words::kRecordBytes<typename Unit::Hash>>;

// Digest of everything that can still be read from `stream`, read in
// `request`-byte requests of one byte each until a read delivers nothing.
// The digest is written over what was read. Returns 0, or after a failed
// read its error number (EIO when the system gave none), which every lister
// reports as it is. A failed allocation raises std::bad_alloc before
// anything is read.
template <class Unit>
int digest_stream(std::FILE* stream, DigestBytes<Unit>& digest, std::size_t request) {
    typename Unit::Context context;
    try {
        context = Unit::Init();
    } catch (const digest::EOutOfMemory&) {
        throw std::bad_alloc();
    }
    std::vector<unsigned char> buffer(request);
    errno = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stream);
        if (got == 0) break;
        Unit::Update(context, buffer.data(), got);
    }
    const auto bytes = digest::words::Bytes<Unit::kOrder>(Unit::Final(context));
    std::copy(bytes.begin(), bytes.end(), digest.begin());
    if (std::ferror(stream) == 0) return 0;
    return errno != 0 ? errno : EIO;
}

}  // namespace listers
