#include "digestsum/digester.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <vector>

#include "digestsum/threads.h"
#if DIGESTSUM_THREADS
#include <condition_variable>
#include <thread>
#endif

#include "digest/errors.h"
#include "digest/lanes.h"
#include "digest/stream.h"
#include "digestsum/platform.h"
#include "digestsum/progress.h"

namespace digestsum {

namespace {

// Each read request; memory per job does not grow with the file.
constexpr std::size_t kPiece = 256 * 1024;
// A file at least this large, digested alone with several threads and
// several digests, is handed to the library's threaded file digest.
constexpr std::int64_t kSharedFileSize = 16 * 1024 * 1024;
// How far the threads may run ahead of the results handed back, per thread.
constexpr std::size_t kJobsAheadPerThread = 4;

void DigestPieces(TDigestJob& job, TProgress& progress) {
    TInputFile file;
    if (job.StandardInput) {
        file.OpenStandardInput();
    } else if (const int error = file.Open(job.Name)) {
        job.Error = error;
        return;
    }
    // One buffer per thread for all its jobs: a fresh one per small file
    // would cost a mapping of its own.
    thread_local const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kPiece]);
    digest::TMultiContext context = digest::InitMulti(job.Set);
    for (;;) {
        const long long got = file.Read(buffer.get(), kPiece);
        if (got < 0) {
            job.Error = errno != 0 ? errno : EIO;
            return;
        }
        if (got == 0) break;
        digest::UpdateMulti(context, buffer.get(), static_cast<std::size_t>(got));
        progress.Advance(got, job.Name);
    }
    job.Values = digest::FinalMulti(context);
}

// The job's failure from the library's error object for its file: false when
// the object carries no system error (an entry that opened but was not a
// regular file).
bool Failed(TDigestJob& job, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const digest::EFileError& failure) {
        if (failure.SystemError() == 0) return false;
        job.Error = failure.SystemError();
    }
    return true;
}

// The library's file stream, each read counted on the progress line.
class TCountedFile final : public digest::TStream {
public:
    TCountedFile(const std::string& name, TProgress& progress) : file_(name), name_(name), progress_(progress) {}

    std::int64_t Position() const override { return file_.Position(); }
    void SetPosition(std::int64_t position) override { file_.SetPosition(position); }
    std::int64_t Size() const override { return file_.Size(); }
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t got = file_.Read(buffer, count);
        progress_.Advance(static_cast<std::int64_t>(got), name_);
        return got;
    }

private:
    digest::TFileStream file_;
    const std::string& name_;
    TProgress& progress_;
};

void DigestShared(TDigestJob& job, unsigned threads, TProgress& progress) {
    progress.Advance(0, job.Name);
    try {
        TCountedFile file(job.Name, progress);
        job.Values = digest::StreamMulti(job.Set, &file, -1, threads);
    } catch (const digest::EFileError&) {
        if (!Failed(job, std::current_exception())) DigestPieces(job, progress);
    }
}

// One job after another on the calling thread.
class TSerialDigester final : public TDigester {
public:
    TSerialDigester(unsigned threads, TProgress& progress) : threads_(threads), progress_(progress) {}

    void Run(std::span<TDigestJob> jobs, const std::function<bool(TDigestJob&)>& done) override {
        for (TDigestJob& job : jobs) {
            DigestJob(job, threads_, progress_);
            if (!done(job)) return;
        }
    }

private:
    unsigned threads_;
    TProgress& progress_;
};

#if DIGESTSUM_THREADS
// Several jobs at once, each on one thread; results handed back in order
// while later jobs run, at most a few per thread ahead.
class TParallelDigester final : public TDigester {
public:
    TParallelDigester(unsigned threads, TProgress& progress) : threads_(threads), progress_(progress) {}

    void Run(std::span<TDigestJob> jobs, const std::function<bool(TDigestJob&)>& done) override {
        if (jobs.size() <= 1) {
            // One file: its digests share the threads instead.
            TSerialDigester(threads_, progress_).Run(jobs, done);
            return;
        }
        jobs_ = jobs;
        finished_.assign(jobs.size(), false);
        next_ = 0;
        collected_ = 0;
        stop_ = false;
        std::vector<std::thread> workers;
        const std::size_t count = std::min<std::size_t>(threads_, jobs.size());
        for (std::size_t i = 0; i < count; ++i) workers.emplace_back([this] { Work(); });
        std::exception_ptr failure;
        try {
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                {
                    std::unique_lock lock(mutex_);
                    while (!finished_[i]) {
                        changed_.wait_for(lock, std::chrono::milliseconds(200));
                        lock.unlock();
                        progress_.Tick();
                        lock.lock();
                    }
                    if (failure_) std::rethrow_exception(failure_);
                }
                const bool more = done(jobs[i]);
                {
                    const std::lock_guard lock(mutex_);
                    ++collected_;
                    stop_ = !more;
                }
                changed_.notify_all();
                if (!more) break;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers) worker.join();
        if (failure) std::rethrow_exception(failure);
    }

private:
    void Work() {
        const std::size_t ahead = kJobsAheadPerThread * threads_;
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || next_ >= jobs_.size() || next_ < collected_ + ahead; });
                if (stop_ || next_ >= jobs_.size()) return;
                index = next_++;
            }
            try {
                DigestJob(jobs_[index], 1, progress_);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                if (!failure_) failure_ = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex_);
                finished_[index] = true;
            }
            changed_.notify_all();
        }
    }

    unsigned threads_;
    TProgress& progress_;
    std::span<TDigestJob> jobs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> finished_;
    std::size_t next_ = 0;
    std::size_t collected_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
};
#endif

// Runs of jobs that the library's lanes can take (regular files it opens by
// name, wanting the same digests) go through FileLanes, several files at once
// on each thread; the jobs between them go to `others`, one file at a time
// per thread. A large file wanting several digests is left to the one-pass
// engines, which share out its digests and are fused where lanes are not.
class TLanesDigester final : public TDigester {
public:
    TLanesDigester(unsigned threads, TProgress& progress, std::unique_ptr<TDigester> others)
        : threads_(threads), progress_(progress), others_(std::move(others)) {}

    void Run(std::span<TDigestJob> jobs, const std::function<bool(TDigestJob&)>& done) override {
        bool stopped = false;
        const auto handOn = [&](TDigestJob& job) {
            stopped = !done(job);
            return !stopped;
        };
        for (std::size_t first = 0; first < jobs.size() && !stopped;) {
            std::size_t end = first + 1;
            if (InLanes(jobs[first])) {
                while (end < jobs.size() && InLanes(jobs[end]) && SameDigests(jobs[end].Set, jobs[first].Set)) ++end;
            }
            if (end - first > 1) {
                DigestInLanes(jobs.subspan(first, end - first), handOn);
            } else {
                while (end < jobs.size() && !InLanes(jobs[end])) ++end;
                others_->Run(jobs.subspan(first, end - first), handOn);
            }
            first = end;
        }
    }

private:
    // Thrown by the handler to stop FileLanes when `done` asks to stop.
    struct TStop {};

    static bool InLanes(const TDigestJob& job) {
        return job.Error == 0 && job.Regular && !job.StandardInput &&
               (job.Size < kSharedFileSize || job.Set.Requests().size() == 1) && LibraryOpensName(job.Name);
    }

    static bool SameDigests(const digest::TMultiSet& a, const digest::TMultiSet& b) {
        return a.Requests() == b.Requests();
    }

    void DigestInLanes(std::span<TDigestJob> jobs, const std::function<bool(TDigestJob&)>& done) {
        std::vector<std::string> names;
        names.reserve(jobs.size());
        for (const TDigestJob& job : jobs) names.push_back(job.Name);
        // The file named on the progress line: the first not yet handed on.
        std::atomic<std::size_t> current{0};
        digest::TLanesOptions options;
        options.Threads = threads_;
        if (progress_.Enabled()) {
            options.Progress = [&](std::uint64_t bytes) {
                progress_.Advance(static_cast<std::int64_t>(bytes), jobs[current.load()].Name);
            };
        }
        try {
            digest::FileLanes(
                jobs.front().Set, names,
                [&](std::size_t index, digest::TLanesFileResult& result) {
                    TDigestJob& job = jobs[index];
                    if (!result.Error) {
                        job.Values = std::move(result.Hash);
                    } else if (!Failed(job, result.Error)) {
                        // The name no longer leads to a regular file: read
                        // it as any other.
                        TProgress silent(nullptr, false, 0);
                        DigestPieces(job, silent);
                    }
                    current = std::min(index + 1, jobs.size() - 1);
                    if (!done(job)) throw TStop{};
                },
                options);
        } catch (const TStop&) {
        }
    }

    unsigned threads_;
    TProgress& progress_;
    std::unique_ptr<TDigester> others_;
};

}  // namespace

void DigestJob(TDigestJob& job, unsigned threads, TProgress& progress) {
    if (job.Error != 0) return;  // failed before it was handed over
    if (threads > 1 && !job.StandardInput && job.Size >= kSharedFileSize && job.Set.Requests().size() > 1 &&
        LibraryOpensName(job.Name)) {
        const TFileStatus status = StatusOf(job.Name, true);
        if (status.Error == 0 && status.Kind == TFileKind::Regular) {
            DigestShared(job, threads, progress);
            return;
        }
    }
    DigestPieces(job, progress);
}

std::unique_ptr<TDigester> MakeDigester(unsigned threads, TProgress& progress) {
#if DIGESTSUM_THREADS
    if (threads > 1) {
        return std::make_unique<TLanesDigester>(threads, progress,
                                                std::make_unique<TParallelDigester>(threads, progress));
    }
#else
    static_cast<void>(threads);
#endif
    return std::make_unique<TLanesDigester>(1, progress, std::make_unique<TSerialDigester>(1, progress));
}

}  // namespace digestsum
