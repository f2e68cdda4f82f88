// Many messages through the lanes scheduler (core/lanes.h): the set's plan
// (core/set_plan.h) gives each function of the set a track of its unit's
// (set_steps.h), with a lane per state for each message, started from the
// unit's initial value; a message's digests are finished by the units' steps
// from its final states, so that every value is exactly what the unit
// gives.
#include "digest/lanes.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include "digest/core/buffers.h"
#include "digest/core/threads.h"
#include "digest/core/lanes.h"
#include "digest/core/reads_at.h"
#include "digest/core/set_plan.h"
#include "digest/engines/registry.h"
#include "digest/errors.h"
#include "digest/set_steps.h"
#include "digest/job_route.h"
#include "digest/stream_probe.h"

namespace digest {

namespace {

// Bytes read from a file at a time: requests this large go straight from the
// file to the piece, past the stream's read-ahead.
constexpr std::size_t kFileRead = TFileStream::kReadAhead;
// Room before a piece for the bytes of the one before that some lane has not
// consumed yet, at most the largest block (a rate of 200 bytes; BLAKE2b's
// held last block, 128).
constexpr std::size_t kCarry = 256;
// File results held for the handler while a file before them is still
// being read.
constexpr std::size_t kPendingResults = 4096;

[[noreturn]] void Raise(const char* entryPoint, const std::string& what) {
    throw Exception(std::string(entryPoint) + ": " + what);
}

// The lanes of a set: the track of each function of the set's plan, each
// with a lane per state for each of `Slots()` messages; as many messages at
// once as the widest engine of the set takes.
class SetTracks {
public:
    SetTracks(const TMultiSet& set, const char* entryPoint) : requests_(set.Requests()) {
        if (requests_.empty()) Raise(entryPoint, plan::kEmptySet);
        plan_.emplace(steps::PlanOf(requests_));
        for (const plan::Function& function : plan_->Functions()) {
            slots_ = std::max(slots_, Steps(function).Width());
        }
        for (const plan::Function& function : plan_->Functions()) {
            tracks_.push_back(Steps(function).Track(function, requests_, slots_));
            pointers_.push_back(tracks_.back().get());
        }
    }

    std::size_t Slots() const noexcept { return slots_; }
    std::span<lanes::Track* const> Tracks() const noexcept { return pointers_; }

    // The digests of the message that the tracks have fed whole in `slot`.
    TMultiHash Finish(std::size_t slot) const {
        TMultiHash values;
        Finish(slot, values);
        return values;
    }

    // The same into `values`, which keeps its storage.
    void Finish(std::size_t slot, TMultiHash& values) const {
        values.clear();
        values.reserve(requests_.size());
        for (std::size_t i = 0; i < requests_.size(); ++i) {
            const plan::Where& where = plan_->Of(i);
            values.emplace_back(
                steps::Of(requests_[i]).FinishLane(*tracks_[where.function], slot, where.state, requests_[i]));
        }
    }

private:
    static const TDigestSteps& Steps(const plan::Function& function) {
        return *static_cast<const TDigestSteps*>(function.function);
    }

    std::vector<TMultiRequest> requests_;
    std::optional<plan::Plan> plan_;
    std::size_t slots_ = 1;
    std::vector<std::unique_ptr<lanes::Track>> tracks_;
    std::vector<lanes::Track*> pointers_;
};

#if DIGEST_HAS_THREADS
using Mutex = std::mutex;
using Condition = std::condition_variable;
template <class M>
using UniqueLock = std::unique_lock<M>;
template <class M>
using LockGuard = std::lock_guard<M>;

// Runs work() on `threads` threads in all, the caller's among them: the
// others on a crew of helpers; an exception of any comes out once all have
// ended. The work is shared through the sources, so a thread that cannot
// be started leaves its share to the others.
template <class Work>
void OnThreads(unsigned threads, Work&& work) {
    std::vector<std::exception_ptr> failures(threads);
    {
        core::Crew crew(threads - 1);
        for (unsigned i = 1; i < threads; ++i) {
            if (!crew.Start([&, i] {
                    try {
                        work();
                    } catch (...) {
                        failures[i] = std::current_exception();
                    }
                })) {
                break;
            }
        }
        try {
            work();
        } catch (...) {
            failures[0] = std::current_exception();
        }
    }  // the crew is joined here
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}
#else
// Without threads the schedulers run one after another on the calling thread
// (MemoryLanes and the file forms take one), and nothing waits.
struct Mutex {
    void lock() noexcept {}
    void unlock() noexcept {}
};
struct Condition {
    template <class Lock, class... Predicate>
    void wait(Lock&, Predicate...) noexcept {}
    void notify_all() noexcept {}
    void notify_one() noexcept {}
};
template <class M>
struct UniqueLock {
    explicit UniqueLock(M&) noexcept {}
    void lock() noexcept {}
    void unlock() noexcept {}
};
template <class M>
using LockGuard = UniqueLock<M>;
#endif

// ---- Memory --------------------------------------------------------------

class MemorySource final : public lanes::Source {
public:
    MemorySource(std::span<const TLanesMessage> messages, std::atomic<std::size_t>& next,
                 std::span<TMultiHash> values, const SetTracks& tracks)
        : messages_(messages), next_(next), values_(values), tracks_(tracks), indexes_(tracks.Slots()) {}

    bool Open(std::size_t slot, bool, lanes::Window& window) override {
        const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
        if (index >= messages_.size()) return false;
        indexes_[slot] = index;
        window = {static_cast<const std::uint8_t*>(messages_[index].Buffer), messages_[index].Size, 0, true};
        return true;
    }

    // A message in memory comes whole in its first window.
    bool Next(std::size_t, std::size_t, lanes::Window&) override { return false; }

    void Close(std::size_t slot) override { tracks_.Finish(slot, values_[indexes_[slot]]); }

private:
    std::span<const TLanesMessage> messages_;
    std::atomic<std::size_t>& next_;
    std::span<TMultiHash> values_;
    const SetTracks& tracks_;
    std::vector<std::size_t> indexes_;
};

// ---- Files and jobs ----------------------------------------------------

using jobs::Route;

// Lanes jobs queued ahead of the schedulers, per thread.
constexpr std::size_t kQueuedPerThread = 64;
// Idle schedulers are woken once this many jobs per thread are queued (or
// the caller's thread is about to wait, or the run ends), not at every job:
// a file of a few bytes costs less to read than a thread costs to wake, and
// waking a scheduler for each job left the threads handing every file to
// each other (a list of tiny files took twice as long with two threads as
// with one).
constexpr std::size_t kWakeAtPerThread = 8;

// A job of a run of lanes: its place in the list and what to open.
struct LanesJob {
    std::size_t index = 0;
    std::filesystem::path name;
    TFileKinds kinds = TFileKinds::Regular;
};

// What the caller's thread and the schedulers share: the lanes jobs of the
// run in progress, queued ahead of the schedulers, and the jobs' outcomes,
// handed on in the order of the jobs, on the caller's thread. At most
// kPendingResults jobs are taken ahead of the first whose outcome is not
// handed on yet.
class JobFeed {
public:
    JobFeed(const TLanesFileHandler& handler, const TLanesOptions& options)
        : handler_(handler), progress_(options.Progress), threads_(std::max(options.Threads, 1u)),
          outcomes_(options.Ahead == 0 ? kPendingResults : std::min(options.Ahead, kPendingResults)) {}

    // ---- The caller's thread ----

    // Hands outcomes on until there is room for another job; false if the
    // work stopped meanwhile.
    bool WaitForRoom() {
        UniqueLock<Mutex> lock(mutex_);
        while (!stopped_ && taken_ >= delivered_ + outcomes_.size()) WaitDelivering(lock);
        return !stopped_;
    }
    // The index of the next job.
    std::size_t Take() {
        LockGuard<Mutex> lock(mutex_);
        return taken_++;
    }
    std::size_t Taken() {
        LockGuard<Mutex> lock(mutex_);
        return taken_;
    }

    // A run of lanes jobs begins: `direct`, the caller's thread runs the
    // schedulers itself and `more` gives it the run's next jobs.
    void BeginRun(bool direct, std::function<bool()> more) {
        LockGuard<Mutex> lock(mutex_);
        direct_ = direct;
        more_ = std::move(more);
        ended_ = false;
    }
    // Queues a job of the run, handing outcomes on while the queue is full.
    void Queue(LanesJob job) {
        UniqueLock<Mutex> lock(mutex_);
        while (!direct_ && !stopped_ && queue_.size() >= kQueuedPerThread * threads_) WaitDelivering(lock);
        queue_.push_back(std::move(job));
        if (idle_ > 0 && queue_.size() >= kWakeAtPerThread * threads_) work_.notify_all();
    }
    // The run has no more jobs.
    void EndRun() {
        LockGuard<Mutex> lock(mutex_);
        ended_ = true;
        work_.notify_all();
    }
    // Hands outcomes on until the jobs before `end` have had theirs, or the
    // work stopped.
    void DeliverUpTo(std::size_t end) {
        UniqueLock<Mutex> lock(mutex_);
        while (!stopped_ && delivered_ < end) WaitDelivering(lock);
    }
    // Hands on what is ready.
    void DeliverReady() {
        UniqueLock<Mutex> lock(mutex_);
        DeliverReady(lock);
    }

    // ---- Any thread ----

    // The next job for a scheduler with files open (not `idle`) or none:
    // nothing when none may start now or (idle) none is left in the run.
    std::optional<LanesJob> Next(bool idle) {
        UniqueLock<Mutex> lock(mutex_);
        for (;;) {
            if (stopped_) return std::nullopt;
            if (!queue_.empty() && (idle || jobs::TakesAnother(queue_.size(), threads_))) {
                LanesJob job = std::move(queue_.front());
                queue_.pop_front();
                if (callerWaiting_) room_.notify_one();
                return job;
            }
            if (queue_.empty() && ended_) return std::nullopt;
            if (direct_) {
                // The caller's thread is this one: it fetches the run's next
                // job itself (or ends the run), if there is room for it.
                if (!queue_.empty() || taken_ >= delivered_ + outcomes_.size()) return std::nullopt;
                lock.unlock();
                if (!more_()) EndRun();
                lock.lock();
                continue;
            }
            if (!idle) return std::nullopt;
            ++idle_;
            work_.wait(lock);
            --idle_;
        }
    }

    // A job's outcome; handed on at once when the caller's thread puts it.
    void Put(std::size_t index, TLanesFileResult result) {
        UniqueLock<Mutex> lock(mutex_);
        outcomes_[index % outcomes_.size()] = std::move(result);
        if (direct_) {
            DeliverReady(lock);
        } else if (callerWaiting_ && index == delivered_) {
            room_.notify_one();
        }
    }

    void Progress(std::uint64_t bytes) {
        if (!progress_) return;
        LockGuard<Mutex> lock(progressMutex_);
        progress_(bytes);
    }

    bool Stopped() {
        LockGuard<Mutex> lock(mutex_);
        return stopped_;
    }

    // Stops the work: what is open is left unfinished.
    void Stop() {
        LockGuard<Mutex> lock(mutex_);
        stopped_ = true;
        work_.notify_all();
        room_.notify_all();
    }

private:
    std::size_t Slot() const { return delivered_ % outcomes_.size(); }

    // Hands on the outcomes that are ready, in order, the lock released
    // while the handler runs.
    void DeliverReady(UniqueLock<Mutex>& lock) {
        while (!stopped_ && delivered_ < taken_ && outcomes_[Slot()]) {
            TLanesFileResult result = std::move(*outcomes_[Slot()]);
            outcomes_[Slot()].reset();
            const std::size_t index = delivered_;
            lock.unlock();
            try {
                handler_(index, result);
            } catch (...) {
                lock.lock();
                stopped_ = true;
                work_.notify_all();
                throw;
            }
            lock.lock();
            ++delivered_;
        }
    }

    // Hands on what is ready, else waits for an outcome or for room in the
    // queue, waking the idle schedulers first for what is queued.
    void WaitDelivering(UniqueLock<Mutex>& lock) {
        const std::size_t before = delivered_;
        DeliverReady(lock);
        if (delivered_ != before || stopped_) return;
        if (idle_ > 0 && !queue_.empty()) work_.notify_all();
        callerWaiting_ = true;
        room_.wait(lock);
        callerWaiting_ = false;
    }

    const TLanesFileHandler& handler_;
    const std::function<void(std::uint64_t)>& progress_;
    const unsigned threads_;
    Mutex mutex_, progressMutex_;
    Condition work_;  // the schedulers wait on it for jobs
    Condition room_;  // the caller's thread waits on it for outcomes and room
    std::size_t idle_ = 0;        // schedulers waiting for jobs
    bool callerWaiting_ = false;  // the caller's thread waiting on room_
    std::deque<LanesJob> queue_;
    std::function<bool()> more_;
    bool direct_ = true;
    bool ended_ = true;
    std::vector<std::optional<TLanesFileResult>> outcomes_;
    std::size_t taken_ = 0;
    std::size_t delivered_ = 0;
    bool stopped_ = false;
};

// The files of one scheduler.
class FileSource final : public lanes::Source {
public:
    FileSource(JobFeed& feed, const SetTracks& tracks) : feed_(feed), tracks_(tracks), files_(tracks.Slots()) {}

    bool Open(std::size_t slot, bool idle, lanes::Window& window) override {
        File& file = files_[slot];
        // A slot's piece is taken when the slot is first used (a run of one
        // small file uses one), before a job is: memory that cannot be had
        // stops the run, as at its start, and fails no file.
        if (!file.buffer) file.buffer = core::AllocatePiece(kCarry + kFileRead);
        for (;;) {
            std::optional<LanesJob> job = feed_.Next(idle);
            if (!job) return false;
            file.index = job->index;
            try {
                file.stream = std::make_unique<TFileStream>(job->name, job->kinds);
                file.read = 0;
                file.got = 0;
                Read(file, 0, window);
                return true;
            } catch (const Exception&) {
                Fail(file);
            }
        }
    }

    bool Next(std::size_t slot, std::size_t keep, lanes::Window& window) override {
        File& file = files_[slot];
        // After a failure elsewhere, the open files are left unfinished.
        if (feed_.Stopped()) {
            file.stream.reset();
            return false;
        }
        try {
            Read(file, keep, window);
            return true;
        } catch (const Exception&) {
            Fail(file);
            return false;
        }
    }

    void Close(std::size_t slot) override {
        File& file = files_[slot];
        file.stream.reset();
        feed_.Put(file.index, {tracks_.Finish(slot), nullptr});
    }

private:
    struct File {
        std::size_t index = 0;
        std::unique_ptr<TFileStream> stream;
        std::uint64_t read = 0;    // bytes read
        std::size_t got = 0;       // bytes of the last piece
        std::unique_ptr<std::uint8_t[]> buffer;
    };

    // The next piece, after the last `keep` bytes of the one before. Every
    // request is a whole piece, which the stream reads straight into it (a
    // smaller one would take a read-ahead buffer of the stream's own, for
    // every file), read after read until it is full or a read finds the end
    // of the file: a short piece is the last, whatever size the file had when
    // it was opened.
    void Read(File& file, std::size_t keep, lanes::Window& window) {
        std::uint8_t* piece = file.buffer.get() + kCarry;
        std::memmove(piece - keep, piece + file.got - keep, keep);
        file.got = file.stream->Read(piece, kFileRead);
        window = {piece - keep, keep + file.got, file.read - keep, file.got < kFileRead};
        file.read += file.got;
        feed_.Progress(file.got);
    }

    void Fail(File& file) {
        std::exception_ptr error = std::current_exception();
        file.stream.reset();
        feed_.Put(file.index, {{}, error});
    }

    JobFeed& feed_;
    const SetTracks& tracks_;
    std::vector<File> files_;
};

// A stream whose reads are counted for the progress callback, its reads at
// positions too where the stream it wraps has them.
class CountedStream final : public TStream, public core::ReadsAt {
public:
    CountedStream(TStream& stream, JobFeed& feed) : stream_(stream), feed_(feed) {}
    core::PositionedRead Positioned() override {
        core::PositionedRead read = core::PositionedReads(stream_);
        if (!read) return {};
        return [this, read](void* buffer, std::size_t count, std::int64_t offset) {
            const std::size_t got = read(buffer, count, offset);
            feed_.Progress(got);
            return got;
        };
    }
    std::int64_t Position() const override { return stream_.Position(); }
    void SetPosition(std::int64_t position) override { stream_.SetPosition(position); }
    std::int64_t Size() const override { return stream_.Size(); }
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t got = stream_.Read(buffer, count);
        feed_.Progress(got);
        return got;
    }

private:
    TStream& stream_;
    JobFeed& feed_;
};

// Works through a list of jobs from the caller's thread: jobs are taken one
// at a time and routed; a run of lanes jobs that want the same digests goes
// to the schedulers (on the caller's thread, or on `threads` threads of a
// crew while the caller's thread queues the run's jobs and hands the
// outcomes on); a job of another route waits until the run before it is
// done and is read on the caller's thread.
class JobRunner {
public:
    JobRunner(const TJobSource& next, const TLanesFileHandler& handler, const TLanesOptions& options,
              const char* entryPoint)
        : next_(next), options_(options), entryPoint_(entryPoint), feed_(handler, options) {}

    void Run() {
        while (Fetch()) {
            Job job = std::move(*pending_);
            pending_.reset();
            switch (job.route) {
                case Route::Lanes: RunLanes(std::move(job)); break;
                case Route::OnePass:
                case Route::Stream: RunOnePass(job); break;
                case Route::Refused: feed_.Put(job.index, {{}, job.error}); break;
            }
        }
        feed_.DeliverUpTo(feed_.Taken());
    }

private:
    struct Job {
        std::size_t index = 0;
        Route route = Route::Lanes;
        TDigestJob job;
        std::exception_ptr error;
    };

    // Takes the next job into pending_, once there is room for it; false
    // when none is left.
    bool Fetch() {
        if (pending_) return true;
        if (!feed_.WaitForRoom()) return false;
        Job job;
        if (!next_(job.job)) return false;
        job.index = feed_.Take();
        if (job.job.Error) {
            job.route = Route::Refused;
            job.error = job.job.Error;
        } else if (job.job.Set.Requests().empty()) {
            job.route = Route::Refused;
            job.error = std::make_exception_ptr(Exception(std::string(entryPoint_) + ": " + plan::kEmptySet));
        } else if (job.job.Input) {
            job.route = Route::Stream;
        } else {
            const std::vector<TMultiRequest>& requests = job.job.Set.Requests();
            const bool spreads =
                requests.size() > 1 || (options_.Threads > 1 && steps::Of(requests.front()).ReadSpread != nullptr);
            job.route = jobs::RouteOf(ProbeFile(job.job.FileName), job.job.Kinds, spreads);
        }
        pending_ = std::move(job);
        return true;
    }

    // Whether the pending job joins the lanes run of `set`.
    bool Joins(const TMultiSet& set) const {
        return pending_ && pending_->route == Route::Lanes && pending_->job.Set.Requests() == set.Requests();
    }

    // The pending job, if it joins the lanes run of `set`.
    std::optional<LanesJob> Joining(const TMultiSet& set) {
        if (!Joins(set)) return std::nullopt;
        LanesJob job{pending_->index, std::move(pending_->job.FileName), pending_->job.Kinds};
        pending_.reset();
        return job;
    }

    void RunLanes(Job first) {
        const TMultiSet set = std::move(first.job.Set);
        const LanesJob job{first.index, std::move(first.job.FileName), first.job.Kinds};
#if DIGEST_HAS_THREADS
        if (options_.Threads > 1) {
            RunLanesOnThreads(set, job);
            return;
        }
#endif
        // On the caller's thread: the scheduler fetches the run's jobs as
        // its lanes free up.
        feed_.BeginRun(true, [&] {
            if (!Fetch()) return false;
            std::optional<LanesJob> next = Joining(set);
            if (next) feed_.Queue(std::move(*next));
            return next.has_value();
        });
        feed_.Queue(job);
        const SetTracks tracks(set, entryPoint_);
        FileSource source(feed_, tracks);
        lanes::Schedule(source, tracks.Tracks(), tracks.Slots());
        feed_.EndRun();
    }

#if DIGEST_HAS_THREADS
    void RunLanesOnThreads(const TMultiSet& set, const LanesJob& first) {
        // A run of one file goes on the caller's thread: threads would cost
        // more to start than they could save.
        if (!Fetch() || !Joins(set)) {
            feed_.Queue(first);
            RunLanesHere(set);
            return;
        }
        feed_.BeginRun(false, {});
        feed_.Queue(first);
        std::exception_ptr failure;
        Mutex failureMutex;
        core::Crew crew(options_.Threads);
        try {
            for (unsigned i = 0; i < options_.Threads; ++i) {
                const bool started = crew.Start([&] {
                    try {
                        const SetTracks tracks(set, entryPoint_);
                        FileSource source(feed_, tracks);
                        lanes::Schedule(source, tracks.Tracks(), tracks.Slots());
                    } catch (...) {
                        {
                            LockGuard<Mutex> lock(failureMutex);
                            if (!failure) failure = std::current_exception();
                        }
                        feed_.Stop();
                    }
                });
                if (!started) break;
            }
            if (crew.Size() == 0) {
                // No thread could start: the caller's thread runs the
                // schedulers itself.
                crew.Join();
                RunLanesHere(set);
                return;
            }
            // The caller's thread queues the run's jobs and hands outcomes
            // on until the run's last job has its outcome.
            for (;;) {
                if (!Fetch() || feed_.Stopped()) break;
                std::optional<LanesJob> next = Joining(set);
                if (!next) break;
                feed_.Queue(std::move(*next));
            }
            feed_.EndRun();
            // Up to the job that ends the run, if any: its outcome is not
            // made yet.
            feed_.DeliverUpTo(pending_ ? pending_->index : feed_.Taken());
        } catch (...) {
            feed_.Stop();
            crew.Join();
            throw;
        }
        crew.Join();
        if (failure) std::rethrow_exception(failure);
    }

    // The run's queued jobs and the rest, on the caller's thread.
    void RunLanesHere(const TMultiSet& set) {
        feed_.BeginRun(true, [&] {
            if (!Fetch()) return false;
            std::optional<LanesJob> next = Joining(set);
            if (next) feed_.Queue(std::move(*next));
            return next.has_value();
        });
        const SetTracks tracks(set, entryPoint_);
        FileSource source(feed_, tracks);
        lanes::Schedule(source, tracks.Tracks(), tracks.Slots());
        feed_.EndRun();
    }
#endif

    // A job read in one pass on the caller's thread, its digests over the
    // threads when it is a large file.
    void RunOnePass(Job& job) {
        feed_.BeginRun(true, {});
        TLanesFileResult result;
        try {
            std::unique_ptr<TStream> opened;
            TStream* input = job.job.Input.get();
            if (input == nullptr) {
                opened = std::make_unique<TFileStream>(job.job.FileName, job.job.Kinds);
                input = opened.get();
            }
            CountedStream counted(*input, feed_);
            // An upper bound that no stream reaches: read to the end.
            constexpr std::int64_t kToTheEnd = std::numeric_limits<std::int64_t>::max();
            const unsigned threads = job.route == Route::OnePass ? options_.Threads : 1;
            result.Hash = StreamMulti(job.job.Set, &counted, kToTheEnd, threads);
        } catch (const Exception&) {
            result.Error = std::current_exception();
        }
        feed_.Put(job.index, std::move(result));
    }

    const TJobSource& next_;
    const TLanesOptions& options_;
    const char* entryPoint_;
    JobFeed feed_;
    std::optional<Job> pending_;
};

}  // namespace

std::vector<TMultiHash> MemoryLanes(const TMultiSet& Set, std::span<const TLanesMessage> Messages,
                                    unsigned Threads) {
    std::vector<TMultiHash> values(Messages.size());
    MemoryLanes(Set, Messages, values, Threads);
    return values;
}

void MemoryLanes(const TMultiSet& Set, std::span<const TLanesMessage> Messages, std::span<TMultiHash> Values,
                 [[maybe_unused]] unsigned Threads) {
    const SetTracks checked(Set, "MemoryLanes");
    if (Values.size() != Messages.size()) Raise("MemoryLanes", "One value per message is wanted.");
    std::atomic<std::size_t> next{0};
    const auto work = [&](const SetTracks& tracks) {
        MemorySource source(Messages, next, Values, tracks);
        lanes::Schedule(source, tracks.Tracks(), tracks.Slots());
    };
#if DIGEST_HAS_THREADS
    if (Threads > 1) {
        OnThreads(Threads, [&] { work(SetTracks(Set, "MemoryLanes")); });
        return;
    }
#endif
    work(checked);
}

void FileLanes(const TMultiSet& Set, const std::vector<std::string>& FileNames, const TLanesFileHandler& Handler,
               const TLanesOptions& Options) {
    const SetTracks checked(Set, "FileLanes");
    std::size_t next = 0;
    const TJobSource jobs = [&](TDigestJob& job) {
        if (next == FileNames.size()) return false;
        job.FileName = std::filesystem::path(FileNames[next++]);
        job.Kinds = TFileKinds::Regular;
        job.Set = Set;
        return true;
    };
    JobRunner(jobs, Handler, Options, "FileLanes").Run();
}

void DigestJobs(const TJobSource& Next, const TLanesFileHandler& Handler, const TLanesOptions& Options) {
    JobRunner(Next, Handler, Options, "DigestJobs").Run();
}

std::vector<TLanesFileResult> FileLanes(const TMultiSet& Set, const std::vector<std::string>& FileNames,
                                        unsigned Threads) {
    std::vector<TLanesFileResult> results(FileNames.size());
    TLanesOptions options;
    options.Threads = Threads;
    FileLanes(
        Set, FileNames, [&](std::size_t index, TLanesFileResult& result) { results[index] = std::move(result); },
        options);
    return results;
}

}  // namespace digest
