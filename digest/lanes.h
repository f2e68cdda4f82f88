// The digests of many messages at once: any set of the suite's digests (see
// multi.h) of every message of a list, from memory or from named files. Each
// value is exactly what the units' own entry points give for that message;
// underneath, the messages go through the processor's vector lanes side by
// side, one message per lane, and a lane whose message ends takes the next
// one at once.
//
//   digest::TMultiSet set;
//   set.AddSHA2(digest::TSHA2HashSize::sha256);
//   digest::FileLanes(set, names, [&](std::size_t i, digest::TLanesFileResult& result) {
//       if (result.Error) report(names[i], result.Error);       // as FileSHA2 would raise
//       else print(digest::MultiToStr(result.Hash[0]), names[i]);
//   });
//
// Memory: the file forms read each file in pieces and keep no more files open
// than there are lanes, so that what they hold does not grow with the number
// or the size of the files.
//
// Files and streams of every kind, each with digests of its own, go through
// DigestJobs, which chooses how to read each: small files side by side in the
// lanes, a large file wanting several digests over threads in one pass, a
// stream or a file that is not regular in pieces. Every route reads to the
// end of the data, however the file's size looked when it was chosen (a
// file that grows while read, a file of /proc whose size reads as 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "digest/export.h"
#include "digest/multi.h"
#include "digest/stream.h"

namespace digest {

// A message in memory.
struct TLanesMessage {
    const void* Buffer = nullptr;
    std::size_t Size = 0;
};

// The digests of every message, in the order of the messages; Threads as in
// MemoryMulti (1, the default, starts none; each thread runs lanes of its
// own). An empty set raises Exception.
DIGEST_API std::vector<TMultiHash> MemoryLanes(const TMultiSet& Set, std::span<const TLanesMessage> Messages,
                                               unsigned Threads = 1);
// The same into `Values`, one per message (a size other than the messages'
// raises Exception), each replaced whole but keeping its storage: a caller
// that digests batch after batch into the same results allocates nothing per
// message for MD5, SHA-1 and SHA-2 (a SHA-3 value still allocates its bytes).
DIGEST_API void MemoryLanes(const TMultiSet& Set, std::span<const TLanesMessage> Messages,
                            std::span<TMultiHash> Values, unsigned Threads = 1);

// The outcome for one file: its digests, or (Hash empty) the error object
// that the units' own file entry points raise for it (EFOpenError,
// EReadError, ...), to be rethrown or shown.
struct TLanesFileResult {
    TMultiHash Hash;
    std::exception_ptr Error;
};

// Called with each file's index in the list and its outcome, in the order of
// the list, as soon as that file and those before it are done; from one
// thread at a time, the caller's. An exception it raises stops the work and
// comes out of FileLanes.
using TLanesFileHandler = std::function<void(std::size_t Index, TLanesFileResult& Result)>;

struct TLanesOptions {
    // How many threads share the files: exactly this many are started for
    // them (1 starts none); the caller's thread hands the outcomes on.
    unsigned Threads = 1;
    // Called after each read with the number of bytes it gave, from one
    // thread at a time, not necessarily the caller's.
    std::function<void(std::uint64_t Bytes)> Progress;
    // How many files may be taken ahead of the first whose outcome is not
    // handed on yet (at most 4096, which 0 also means): what a caller holds
    // for the files in progress stays within this.
    std::size_t Ahead = 0;
};

// The digests of every named regular file (8-bit names, as TFileStream
// takes them), one file's failure never touching another's value. An empty
// set raises Exception before any file is opened.
DIGEST_API void FileLanes(const TMultiSet& Set, const std::vector<std::string>& FileNames,
                          const TLanesFileHandler& Handler, const TLanesOptions& Options = {});
DIGEST_API std::vector<TLanesFileResult> FileLanes(const TMultiSet& Set, const std::vector<std::string>& FileNames,
                                                   unsigned Threads = 1);

// One job of DigestJobs: an input, read to its end, and the digests wanted
// of it.
struct TDigestJob {
    // A file opened by name (what Kinds lets through: by default anything
    // but a folder, a FIFO or a device read as it comes) ...
    std::filesystem::path FileName;
    TFileKinds Kinds = TFileKinds::AnyButFolder;
    // ... or an input already open, read from where it stands (standard
    // input, say); FileName is then unused.
    std::unique_ptr<TStream> Input;
    TMultiSet Set;
    // An outcome known already: nothing is read, and this is the job's error.
    std::exception_ptr Error;
};

// Gives the next job into `Job` and returns true, or returns false when
// there are no more; called on the caller's thread, never further ahead of
// the outcomes handed on than TLanesOptions::Ahead jobs.
using TJobSource = std::function<bool(TDigestJob& Job)>;

// The digests of every job, handed on in the order of the jobs as with
// FileLanes (a file that cannot be opened or read gives the error object its
// stream raises; a job with an empty set gives Exception "DigestJobs: Digest
// set is empty."). A job is read as it comes: a regular file side by side
// with the files around it that want the same digests; a regular file of
// 16 MiB or more that wants several digests in one pass, its digests spread
// over the threads; a stream, or a file that is not regular, in one pass on
// the caller's thread. Every file is read to its end.
DIGEST_API void DigestJobs(const TJobSource& Next, const TLanesFileHandler& Handler,
                           const TLanesOptions& Options = {});

}  // namespace digest
