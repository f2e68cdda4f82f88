#include "digestsum/digester.h"

#include <cerrno>
#include <deque>
#include <exception>
#include <new>

#include "digest/errors.h"
#include "digest/lanes.h"
#include "digestsum/platform.h"
#include "digestsum/progress.h"

namespace digestsum {

namespace {

// Jobs taken ahead of the first whose outcome is not handed on: enough to
// keep every thread's lanes full, few enough that a long list costs little.
constexpr std::size_t kAheadPerThread = 128;

// The errno of a job's failure. Memory that runs out is the run's end, not
// a file's failure.
int ErrorNumber(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const digest::EFileError& failure) {
        return failure.SystemError() != 0 ? failure.SystemError() : EIO;
    } catch (const digest::EOutOfMemory&) {
        throw std::bad_alloc();
    }
}

// Thrown out of the handler to stop the library's work.
struct TStop {};

}  // namespace

void DigestFiles(unsigned threads, TProgress& progress, const TJobSource& next, const TJobDone& done) {
    // The jobs handed over whose outcomes have not come back, in order;
    // both callbacks run on this thread.
    std::deque<TJob> waiting;
    digest::TLanesOptions options;
    options.Threads = threads;
    options.Ahead = kAheadPerThread * threads;
    if (progress.Enabled()) options.Progress = [&](std::uint64_t bytes) { progress.Advance(bytes); };
    const digest::TJobSource source = [&](digest::TDigestJob& job) {
        TJob& own = waiting.emplace_back();
        if (!next(own)) {
            waiting.pop_back();
            return false;
        }
        if (waiting.size() == 1) progress.Current(own.Name);
        job.Set = own.Set;
        if (own.KnownError != 0) {
            job.Error = std::make_exception_ptr(digest::EFOpenError(own.Name, own.KnownError));
        } else if (own.StandardInput) {
            job.Input = digest::TFileStream::StandardInput();
        } else {
            job.FileName = NativePath(own.Name);
        }
        return true;
    };
    const digest::TLanesFileHandler handler = [&](std::size_t, digest::TLanesFileResult& result) {
        TOutcome outcome;
        outcome.Values = std::move(result.Hash);
        if (result.Error) outcome.Error = ErrorNumber(result.Error);
        const TJob job = std::move(waiting.front());
        waiting.pop_front();
        if (!waiting.empty()) progress.Current(waiting.front().Name);
        if (!done(job, outcome)) throw TStop{};
    };
    try {
        digest::DigestJobs(source, handler, options);
    } catch (const TStop&) {
    } catch (const digest::EOutOfMemory&) {
        throw std::bad_alloc();
    }
}

}  // namespace digestsum
