// Many messages through the lanes scheduler (core/lanes.h): the set's digests
// become its tracks, started from each unit's initial value; a message's
// digests are read from its final states (the Merkle-Damgard ones padded in
// their lanes by the construction's own padding), the sponges' finished by
// the SHA-3 unit's last-block entry point from their state and tail, so that
// every value is exactly what the unit gives.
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
#include "digest/engines/registry.h"
#include "digest/errors.h"

namespace digest {

namespace {

using MD5Track = lanes::MerkleDamgardTrack<MD5Traits, engines::Lanes32>;
using SHA1Track = lanes::MerkleDamgardTrack<SHA1Traits, engines::Lanes32>;
using SHA256Track = lanes::MerkleDamgardTrack<SHA2_32Traits, engines::Lanes32>;
using SHA512Track = lanes::MerkleDamgardTrack<SHA2_64Traits, engines::Lanes64>;

// Sponges side by side in the several-sponge engines.
constexpr std::size_t kSpongeWidth = 8;

// Bytes read from a file at a time: requests this large go straight from the
// file to the piece, past the stream's read-ahead.
constexpr std::size_t kPiece = TFileStream::kReadAhead;
// Room before a piece for the bytes of the one before that some lane has not
// consumed yet, fewer than the largest block (a rate of 200 bytes).
constexpr std::size_t kCarry = 256;
// File results held for the handler while a file before them is still
// being read.
constexpr std::size_t kPendingResults = 4096;

[[noreturn]] void Raise(const char* entryPoint, const std::string& what) {
    throw Exception(std::string(entryPoint) + ": " + what);
}

// The lanes of a set: one track per kind of state, each with a lane per
// distinct SHA-2 size or sponge rate of the set, for `Slots()` messages.
class SetTracks {
public:
    SetTracks(const TMultiSet& set, const char* entryPoint) : requests_(set.Requests()) {
        if (requests_.empty()) Raise(entryPoint, "Digest set is empty.");
        bool md5 = false, sha1 = false;
        for (const TMultiRequest& request : requests_) {
            switch (request.Unit) {
                case TMultiUnit::MD5: md5 = true; break;
                case TMultiUnit::SHA1: sha1 = true; break;
                case TMultiUnit::SHA2:
                    WithSHA2Record(request.SHA2Size, "Add", [&]<class R>(std::type_identity<R>) {
                        auto& sizes = std::derived_from<R, TSHA2Hash_32> ? sha256Sizes_ : sha512Sizes_;
                        if (std::find(sizes.begin(), sizes.end(), R::kSize) == sizes.end()) sizes.push_back(R::kSize);
                    });
                    break;
                case TMultiUnit::SHA3: {
                    // A rate whose variants all pad alike has its last block
                    // padded in the track (see SpongeTrack).
                    const std::size_t rate = GetBlockSize(request.SHA3Size);
                    const std::uint8_t padding = FindDigest(request.SHA3Size)->Padding;
                    const std::size_t i = IndexOf(rates_, rate);
                    if (i == rates_.size()) {
                        rates_.push_back(rate);
                        paddings_.push_back(padding);
                    } else if (paddings_[i] != padding) {
                        paddings_[i] = 0;
                    }
                    break;
                }
            }
        }
        // As many messages at once as the widest engine of the set takes.
        if (md5) slots_ = std::max(slots_, engines::md5Lanes.Run().width);
        if (sha1) slots_ = std::max(slots_, engines::sha1Lanes.Run().width);
        if (!sha256Sizes_.empty()) slots_ = std::max(slots_, engines::sha256Lanes.Run().width);
        if (!sha512Sizes_.empty()) slots_ = std::max(slots_, engines::sha512Lanes.Run().width);
        if (!rates_.empty()) slots_ = std::max(slots_, kSpongeWidth);

        if (md5) md5_ = Add<MD5Track>(engines::md5Lanes, engines::md5LanesSeparate, std::vector<TMD5Hash>{InitialMD5State});
        if (sha1) sha1_ = Add<SHA1Track>(engines::sha1Lanes, engines::sha1LanesSeparate, std::vector<TSHA1Hash>{InitialSHA1State});
        if (!sha256Sizes_.empty()) sha256_ = Add<SHA256Track>(engines::sha256Lanes, engines::sha256LanesSeparate, Initial<TSHA2Hash_32>(sha256Sizes_));
        if (!sha512Sizes_.empty()) sha512_ = Add<SHA512Track>(engines::sha512Lanes, engines::sha512LanesSeparate, Initial<TSHA2Hash_64>(sha512Sizes_));
        if (!rates_.empty()) {
            auto sponges = std::make_unique<lanes::SpongeTrack>(engines::keccakSponges, slots_, rates_, paddings_);
            sponges_ = sponges.get();
            pointers_.push_back(sponges_);
            tracks_.push_back(std::move(sponges));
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
        for (const TMultiRequest& request : requests_) {
            switch (request.Unit) {
                case TMultiUnit::MD5: values.emplace_back(md5_->State(slot, 0)); break;
                case TMultiUnit::SHA1: values.emplace_back(sha1_->State(slot, 0)); break;
                case TMultiUnit::SHA2:
                    WithSHA2Record(request.SHA2Size, "Add", [&]<class R>(std::type_identity<R>) {
                        R record{};
                        if constexpr (std::derived_from<R, TSHA2Hash_32>) {
                            record.Words = sha256_->State(slot, IndexOf(sha256Sizes_, R::kSize)).Words;
                        } else {
                            record.Words = sha512_->State(slot, IndexOf(sha512Sizes_, R::kSize)).Words;
                        }
                        values.emplace_back(TaggedSHA2(record));
                    });
                    break;
                case TMultiUnit::SHA3: {
                    TKeccakState state = InitialSHA3State(request.SHA3Size, request.HashBits);
                    const std::size_t i = IndexOf(rates_, std::size_t{state.BlockSize});
                    std::memcpy(state.Sponge.data(), sponges_->State(slot, i).data(), sizeof state.Sponge);
                    if (sponges_->Padded(i)) {
                        values.emplace_back(Squeezed(state));
                    } else {
                        const std::span<const std::uint8_t> tail = sponges_->Tail(slot, i);
                        values.emplace_back(LastBufferSHA3(state, tail.data(), tail.size()));
                    }
                    break;
                }
            }
        }
    }

private:
    // The output of a sponge that has absorbed its padded last block.
    static TKeccakHash Squeezed(TKeccakState& state) {
        TKeccakHash hash;
        hash.HashSize = state.HashSize;
        hash.HashBits = state.HashBits;
        try {
            hash.Data.resize(state.HashBits / 8);
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
        if (!hash.Data.empty()) {
            sponge::Squeeze(state.Sponge, state.BlockSize, hash.Data.data(), hash.Data.size(), engines::keccak.Run());
        }
        return hash;
    }

    template <class Track, class Family, class Lanes, class Hash>
    Track* Add(Family& family, const Lanes& separate, std::vector<Hash> initial) {
        auto track = std::make_unique<Track>(family, separate, slots_, std::move(initial));
        Track* added = track.get();
        tracks_.push_back(std::move(track));
        pointers_.push_back(added);
        return added;
    }

    template <class Words>
    static std::vector<Words> Initial(const std::vector<TSHA2HashSize>& sizes) {
        std::vector<Words> initial;
        for (TSHA2HashSize size : sizes) {
            WithSHA2Record(size, "Add", [&]<class R>(std::type_identity<R>) {
                if constexpr (std::derived_from<R, Words>) initial.push_back(InitialSHA2State<R>());
            });
        }
        return initial;
    }

    template <class T>
    static std::size_t IndexOf(const std::vector<T>& items, const T& item) {
        return static_cast<std::size_t>(std::find(items.begin(), items.end(), item) - items.begin());
    }

    std::vector<TMultiRequest> requests_;
    std::vector<TSHA2HashSize> sha256Sizes_, sha512Sizes_;
    std::vector<std::size_t> rates_;
    std::vector<std::uint8_t> paddings_;  // of each rate, 0 where its variants pad differently
    std::size_t slots_ = 1;
    std::vector<std::unique_ptr<lanes::Track>> tracks_;
    std::vector<lanes::Track*> pointers_;
    MD5Track* md5_ = nullptr;
    SHA1Track* sha1_ = nullptr;
    SHA256Track* sha256_ = nullptr;
    SHA512Track* sha512_ = nullptr;
    lanes::SpongeTrack* sponges_ = nullptr;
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
        for (File& file : files_) file.buffer = core::AllocatePiece(kCarry + kPiece);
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
        const std::size_t got = file.left > 0 ? file.stream->Read(piece, kPiece) : 0;
        file.got = std::min<std::uint64_t>(got, static_cast<std::uint64_t>(file.left));
        file.left -= static_cast<std::int64_t>(file.got);
        window = {piece - keep, keep + file.got, file.read - keep, got < kPiece || file.left == 0};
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
