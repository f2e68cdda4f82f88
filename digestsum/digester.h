// The step that digests files: a list of jobs (a file or standard input and
// the digests wanted of it) worked through by one or more threads, each
// job's result handed back to the caller's thread in the jobs' order. This
// is the one seam behind which the way of digesting may change (several
// files at once in vector lanes, for instance) without touching the rest of
// the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "digest/multi.h"

namespace digestsum {

class TProgress;

struct TDigestJob {
    // What to read: a file by name, or standard input.
    std::string Name;
    bool StandardInput = false;
    // Whether the name led to a regular file when the job was made, and its
    // size then (for the progress line; 0 when unknown).
    bool Regular = false;
    std::int64_t Size = 0;
    digest::TMultiSet Set;

    // The result: one value per request of Set, or the errno of the failure.
    digest::TMultiHash Values;
    int Error = 0;
};

using TJobDone = std::function<void(TDigestJob&)>;

class TDigester {
public:
    virtual ~TDigester() = default;
    // Digests every job and calls `done` for each, in the jobs' order, on the
    // calling thread; returns when all are done, or after `done` returns
    // false (jobs still running are then finished and dropped).
    virtual void Run(std::span<TDigestJob> jobs, const std::function<bool(TDigestJob&)>& done) = 0;
};

// Digests with `threads` threads: 1 starts none. Runs of regular files
// wanting the same digests go through the library's vector lanes, several
// files at once on each thread; a large file wanting several digests is
// spread over the threads by the library's one-pass engines instead.
std::unique_ptr<TDigester> MakeDigester(unsigned threads, TProgress& progress);

// Digests one job on the calling thread, `threads` sharing a large file.
void DigestJob(TDigestJob& job, unsigned threads, TProgress& progress);

}  // namespace digestsum
