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
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "digest/core/buffers.h"
#include "digest/core/threads.h"
#include "digest/core/lanes.h"
#include "digest/core/set_plan.h"
#include "digest/engines/registry.h"
#include "digest/errors.h"
#include "digest/set_steps.h"

namespace digest {

namespace {

// Bytes read from a file at a time: requests this large go straight from the
// file to the piece, past the stream's read-ahead.
constexpr std::size_t kFileRead = TFileStream::kReadAhead;
// Room before a piece for the bytes of the one before that some lane has not
// consumed yet, fewer than the largest block (a rate of 200 bytes).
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

// Runs work(i) for each i below `threads`, each on a thread of its own; an
// exception of any of them comes out once all have ended. The work is shared
// through the sources, so a thread that cannot be started leaves its share to
// the others: the calling thread runs the first share that found no thread.
template <class Work>
void OnThreads(unsigned threads, Work&& work) {
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> started;
    started.reserve(threads);
    const auto run = [&](unsigned i) {
        try {
            work(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    unsigned i = 0;
    try {
        for (; i < threads; ++i) started.emplace_back(run, i);
    } catch (...) {
        run(i);
    }
    for (std::thread& thread : started) thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}
#else
// Without threads the schedulers run one after another on the calling thread
// (MemoryLanes and FileLanes take one), and nothing waits.
struct Mutex {
    void lock() noexcept {}
    void unlock() noexcept {}
};
struct Condition {
    template <class Lock, class... Predicate>
    void wait(Lock&, Predicate...) noexcept {}
    void notify_all() noexcept {}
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

// ---- Files ---------------------------------------------------------------

// The files handed out to the schedulers in the order of the list, and their
// outcomes handed to the handler in that order. No file is started while
// kPendingResults outcomes wait for one before them.
class Ordered {
public:
    Ordered(std::size_t count, const TLanesFileHandler& handler, const TLanesOptions& options, bool direct)
        : count_(count), handler_(handler), progress_(options.Progress), direct_(direct),
          pending_(std::min(count, kPendingResults)) {}

    // The next file to start; nothing when none is left or, unless `idle`,
    // none may start now (with `idle` it waits until one may).
    std::optional<std::size_t> Take(bool idle) {
        UniqueLock<Mutex> lock(mutex_);
        for (;;) {
            if (stopped_ || next_ >= count_) return std::nullopt;
            if (next_ < delivered_ + pending_.size()) return next_++;
            if (!idle) return std::nullopt;
            changed_.wait(lock);
        }
    }

    // A file's outcome; handed on at once on the caller's thread.
    void Put(std::size_t index, TLanesFileResult result) {
        UniqueLock<Mutex> lock(mutex_);
        pending_[index % pending_.size()] = std::move(result);
        if (direct_) {
            lock.unlock();
            DeliverReady();
        } else {
            changed_.notify_all();
        }
    }

    void Progress(std::uint64_t bytes) {
        if (!progress_) return;
        LockGuard<Mutex> lock(progressMutex_);
        progress_(bytes);
    }

    // On the caller's thread while the workers run: hands on every outcome
    // in order until all are delivered or Stop().
    void Deliver() {
        for (;;) {
            UniqueLock<Mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopped_ || delivered_ == count_ || pending_[Slot()]; });
            if (stopped_ || delivered_ == count_) return;
            lock.unlock();
            DeliverReady();
        }
    }

    bool Stopped() {
        LockGuard<Mutex> lock(mutex_);
        return stopped_;
    }

    void Stop() {
        LockGuard<Mutex> lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    std::size_t Slot() const { return delivered_ % pending_.size(); }

    void DeliverReady() {
        for (;;) {
            UniqueLock<Mutex> lock(mutex_);
            if (delivered_ == count_ || !pending_[Slot()]) return;
            TLanesFileResult result = std::move(*pending_[Slot()]);
            pending_[Slot()].reset();
            const std::size_t index = delivered_;
            lock.unlock();
            handler_(index, result);
            lock.lock();
            ++delivered_;
            changed_.notify_all();
        }
    }

    const std::size_t count_;
    const TLanesFileHandler& handler_;
    const std::function<void(std::uint64_t)>& progress_;
    const bool direct_;
    Mutex mutex_, progressMutex_;
    Condition changed_;
    std::vector<std::optional<TLanesFileResult>> pending_;
    std::size_t next_ = 0;
    std::size_t delivered_ = 0;
    bool stopped_ = false;
};

// The files of one scheduler: at most `most` open at once, so that with
// several threads a few large files are spread over all of them instead of
// filling the lanes of the first.
class FileSource final : public lanes::Source {
public:
    FileSource(const std::vector<std::string>& names, Ordered& ordered, const SetTracks& tracks, std::size_t most)
        : names_(names), ordered_(ordered), tracks_(tracks), files_(tracks.Slots()), most_(most) {
        for (File& file : files_) file.buffer = core::AllocatePiece(kCarry + kFileRead);
    }

    bool Open(std::size_t slot, bool idle, lanes::Window& window) override {
        File& file = files_[slot];
        if (!idle && open_ >= most_) return false;
        for (;;) {
            const std::optional<std::size_t> index = ordered_.Take(idle);
            if (!index) return false;
            file.index = *index;
            try {
                file.stream = std::make_unique<TFileStream>(names_[*index]);
                file.left = file.stream->Size();  // a stream opens at the start
                file.read = 0;
                file.got = 0;
                Read(file, 0, window);
                ++open_;
                return true;
            } catch (const Exception&) {
                Fail(file);
            }
        }
    }

    bool Next(std::size_t slot, std::size_t keep, lanes::Window& window) override {
        File& file = files_[slot];
        // After a failure elsewhere, the open files are left unfinished.
        if (ordered_.Stopped()) {
            file.stream.reset();
            --open_;
            return false;
        }
        try {
            Read(file, keep, window);
            return true;
        } catch (const Exception&) {
            --open_;
            Fail(file);
            return false;
        }
    }

    void Close(std::size_t slot) override {
        File& file = files_[slot];
        file.stream.reset();
        --open_;
        ordered_.Put(file.index, {tracks_.Finish(slot), nullptr});
    }

private:
    struct File {
        std::size_t index = 0;
        std::unique_ptr<TFileStream> stream;
        std::int64_t left = 0;     // bytes still to read
        std::uint64_t read = 0;    // bytes read
        std::size_t got = 0;       // bytes of the last piece
        std::unique_ptr<std::uint8_t[]> buffer;
    };

    // The next piece, after the last `keep` bytes of the one before, as
    // the units' stream loop reads: the bytes of the size found at the open,
    // the first short read ending the file. Every request is a whole piece,
    // which the stream reads straight into it (a smaller one would take a
    // read-ahead buffer of the stream's own, for every file); bytes past the
    // size, of a file that grew, are left out.
    void Read(File& file, std::size_t keep, lanes::Window& window) {
        std::uint8_t* piece = file.buffer.get() + kCarry;
        std::memmove(piece - keep, piece + file.got - keep, keep);
        const std::size_t got = file.left > 0 ? file.stream->Read(piece, kFileRead) : 0;
        file.got = std::min<std::uint64_t>(got, static_cast<std::uint64_t>(file.left));
        file.left -= static_cast<std::int64_t>(file.got);
        window = {piece - keep, keep + file.got, file.read - keep, got < kFileRead || file.left == 0};
        file.read += file.got;
        ordered_.Progress(file.got);
    }

    void Fail(File& file) {
        std::exception_ptr error = std::current_exception();
        file.stream.reset();
        ordered_.Put(file.index, {{}, error});
    }

    const std::vector<std::string>& names_;
    Ordered& ordered_;
    const SetTracks& tracks_;
    std::vector<File> files_;
    const std::size_t most_;
    std::size_t open_ = 0;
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
        OnThreads(Threads, [&](unsigned) { work(SetTracks(Set, "MemoryLanes")); });
        return;
    }
#endif
    work(checked);
}

void FileLanes(const TMultiSet& Set, const std::vector<std::string>& FileNames, const TLanesFileHandler& Handler,
               const TLanesOptions& Options) {
    const SetTracks checked(Set, "FileLanes");
    if (FileNames.empty()) return;
    if (Options.Threads <= 1 || !DIGEST_HAS_THREADS) {
        Ordered ordered(FileNames.size(), Handler, Options, true);
        FileSource source(FileNames, ordered, checked, checked.Slots());
        lanes::Schedule(source, checked.Tracks(), checked.Slots());
        return;
    }
#if DIGEST_HAS_THREADS
    // The workers read and digest; the caller's thread hands the outcomes on
    // until all are handed on, or a worker fails.
    Ordered ordered(FileNames.size(), Handler, Options, false);
    const std::size_t most = (FileNames.size() + Options.Threads - 1) / Options.Threads;
    std::exception_ptr failure;
    std::thread workers([&] {
        try {
            OnThreads(Options.Threads, [&](unsigned) {
                try {
                    const SetTracks tracks(Set, "FileLanes");
                    FileSource source(FileNames, ordered, tracks, most);
                    lanes::Schedule(source, tracks.Tracks(), tracks.Slots());
                } catch (...) {
                    ordered.Stop();
                    throw;
                }
            });
        } catch (...) {
            failure = std::current_exception();
        }
    });
    try {
        ordered.Deliver();
    } catch (...) {
        ordered.Stop();
        workers.join();
        throw;
    }
    workers.join();
    if (failure) std::rethrow_exception(failure);
#endif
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
