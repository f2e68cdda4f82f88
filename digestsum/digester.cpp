#include "digestsum/digester.h"

#include <cerrno>
#include <exception>
#include <vector>

#include "digestsum/threads.h"
#if DIGESTSUM_THREADS
#include <condition_variable>
#include <thread>
#endif

#include "digest/errors.h"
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

// The system's text in a read error of the library's file stream, which ends
// in ": <text>".
std::string ReadErrorText(const digest::Exception& error) {
    const std::string& message = error.Message();
    const std::size_t colon = message.rfind(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
}

void DigestShared(TDigestJob& job, unsigned threads, TProgress& progress) {
    progress.Advance(0, job.Name);
    try {
        job.Values = digest::FileMulti(job.Set, job.Name, threads);
    } catch (const digest::EFOpenError&) {
        job.Error = errno != 0 ? errno : EIO;
        return;
    } catch (const digest::EReadError& error) {
        job.Error = EIO;
        job.Failure = ReadErrorText(error);
        return;
    }
    progress.Advance(job.Size, job.Name);
}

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
    if (threads > 1) return std::make_unique<TParallelDigester>(threads, progress);
#else
    static_cast<void>(threads);
#endif
    return std::make_unique<TSerialDigester>(1, progress);
}

}  // namespace digestsum
