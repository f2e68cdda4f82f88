// The one seam that digests files: jobs (a file by name, standard input, or
// one whose failure is known already) handed as they come to the library's
// DigestJobs, which reads each to its end in the way that suits it (small
// files side by side in vector lanes, a large one wanting several digests
// over threads, standard input and what is not a regular file in pieces).
// Each job's outcome comes back on the calling thread, in the jobs' order,
// and no more jobs are taken ahead of the outcomes than a bounded window.
#pragma once

#include <functional>
#include <string>

#include "digest/multi_set.h"

namespace digestsum {

class TProgress;

struct TJob {
    // As given, and as shown.
    std::string Name;
    bool StandardInput = false;
    // The errno of a failure known before reading (a folder that could not
    // be walked); the job is then not read.
    int KnownError = 0;
    digest::TMultiSet Set;
};

struct TOutcome {
    // One value per request of the job's set, or the errno of the failure.
    digest::TMultiHash Values;
    int Error = 0;
};

// Gives the next job; false when there are no more.
using TJobSource = std::function<bool(TJob& job)>;
// Takes a job's outcome; false stops the run (jobs in progress are dropped).
using TJobDone = std::function<bool(const TJob& job, TOutcome& outcome)>;

// Digests with `threads` threads (1 starts none); memory runs out as
// std::bad_alloc.
void DigestFiles(unsigned threads, TProgress& progress, const TJobSource& next, const TJobDone& done);

}  // namespace digestsum
