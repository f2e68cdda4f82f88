// How the many-file digests (lanes.h) read each job: the route a job takes
// and how many files a scheduler keeps open, pure functions so that the
// choices can be tested as tables. Internal to the library: not installed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "digest/stream.h"
#include "digest/stream_probe.h"

namespace digest::jobs {

enum class Route {
    Lanes,    // a regular file, side by side with others that want the same digests
    OnePass,  // a large regular file wanting several digests, its digests over the threads
    Stream,   // a stream or a file that is not regular, in one pass on the caller's thread
    Refused,  // nothing to read: the job's outcome is known already
};

// A regular file of at least this size that wants several digests is read
// in one pass, its digests spread over the threads: the fused one-pass
// engines beat feeding its states in lanes one function at a time.
inline constexpr std::int64_t kLargeFile = 16 * 1048576;

// The route of a named file, from what its name leads to; `spreads`: its
// digests can share the threads (several digests, or one whose tree spreads
// one message over them, when there are threads). A name that cannot be
// looked up goes to the lanes, whose open reports the failure as the file
// entry points do; so does what is not a regular file where only regular
// files are opened.
constexpr Route RouteOf(const TFileProbe& probe, TFileKinds kinds, bool spreads) {
    if (probe.Error != 0) return Route::Lanes;
    if (!probe.Regular) return kinds == TFileKinds::Regular ? Route::Lanes : Route::Stream;
    return probe.Size >= kLargeFile && spreads ? Route::OnePass : Route::Lanes;
}

// Whether a scheduler that has files open takes another from the queue of
// its run: only while enough wait for every thread to have one more, so that
// a few large files spread over the threads instead of filling the first
// one's lanes. (A scheduler with none open takes whatever there is.)
constexpr bool TakesAnother(std::size_t queued, unsigned threads) { return queued >= threads; }

}  // namespace digest::jobs
