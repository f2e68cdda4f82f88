// Several digests of one message in one pass: choose any set of the suite's
// digests (MD5, SHA-1, the six SHA-2 sizes, the eleven Keccak, SHA-3 and
// SHAKE variants), then feed the message once, from memory, a stream, a
// named file or piece by piece. Each digest comes out exactly as its own
// unit's entry points give it; underneath, digests that share their blocks
// share the work (one absorbing sponge per rate, one message schedule for
// the SHA-512 sizes, MD5, SHA-1 and SHA-256 side by side).
//
//   digest::TMultiSet set;
//   set.AddMD5().AddSHA2(digest::TSHA2HashSize::sha256).AddSHA3(digest::TKeccakHashSize::SHAKE128, 256);
//   const digest::TMultiHash all = digest::FileMulti(set, "image.iso");
//   std::string md5 = digest::MultiToStr(all[0]);    // as MD5ToStr(FileMD5("image.iso"))
#pragma once

#include "digest/cxx20.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "digest/export.h"
#include "digest/multi_set.h"
#include "digest/stream.h"

namespace digest {

// The running state of a one-pass digest; owned by TMultiContext.
struct TMultiContextRecord;
struct DIGEST_API TMultiContextDeleter {
    void operator()(TMultiContextRecord* record) const noexcept;
};
// FinalMulti frees the record and leaves the handle null; a handle dropped
// without FinalMulti frees the record itself.
using TMultiContext = std::unique_ptr<TMultiContextRecord, TMultiContextDeleter>;

// Threads: how many threads may share the work (1, the default, starts
// none); the digests are spread over them by their measured cost, and a
// thread the system cannot start leaves its share to the calling thread. An
// empty set raises Exception. In every entry point, memory that cannot be
// had raises EOutOfMemory, with every thread started already joined.
DIGEST_API TMultiHash MemoryMulti(const TMultiSet& Set, const void* Buffer, std::size_t Size,
                                  unsigned Threads = 1);
// Count 0: the rest of the stream; negative: the whole stream from its start.
DIGEST_API TMultiHash StreamMulti(const TMultiSet& Set, TStream* Stream, std::int64_t Count);
// The same with Threads (a stream of one's own that counts what is read, for
// a progress display, over a file read by several threads).
DIGEST_API TMultiHash StreamMulti(const TMultiSet& Set, TStream* Stream, std::int64_t Count, unsigned Threads);
// Reads the file once, in pieces; memory does not grow with its size.
DIGEST_API TMultiHash FileMulti(const TMultiSet& Set, const std::string& FileName, unsigned Threads = 1);

// Piece by piece. InitMulti takes all the memory the context needs, so that
// UpdateMulti allocates nothing and cannot fail. A FinalMulti that fails
// (EOutOfMemory) leaves the context as it was, the bytes it was given not
// taken: the same call can be made again. As with the units' own contexts,
// the handle is not checked: UpdateMulti and FinalMulti on a null or
// finished (hence null) context are undefined and crash.
DIGEST_API TMultiContext InitMulti(const TMultiSet& Set);
DIGEST_API void UpdateMulti(TMultiContext& Context, const void* Buffer, std::size_t Size);
DIGEST_API TMultiHash FinalMulti(TMultiContext& Context, const void* Buffer, std::size_t Size);
DIGEST_API TMultiHash FinalMulti(TMultiContext& Context);

}  // namespace digest
