// The one-pass digests when memory or threads cannot be had. Each form is run
// with its first allocation refused, then its second, and so on until a run
// makes no more: every run gives the units' values or raises EOutOfMemory,
// nothing else, and the threads it started are joined (a thread left running
// would end the program). A context whose call failed is given the same
// call again and must still give the right digests. A worker thread that the
// system refuses to start leaves its share to the calling thread.
//
// This program replaces the global operator new (replaced_new.h) and
// pthread_create, which the C++ library's threads start through; that is
// why it is a program of its own. The blocks still come from malloc, so a
// sanitizer build keeps watching them.
#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "digest/errors.h"
#include "digest/lanes.h"
#include "digest/multi.h"
#include "support/digest_harness.h"
#include "support/memory_stream.h"
#include "support/multi_oracle.h"
#include "support/oracle.h"
#include "support/process.h"
#include "support/replaced_new.h"

namespace {

// Allocations still served before the one refused; 0: none is refused.
std::atomic<long> g_untilRefused{0};
std::atomic<bool> g_refused{false};
// Whether pthread_create fails (EAGAIN, as when the system is out of threads).
std::atomic<bool> g_threadsRefused{false};
// The threads started.
std::atomic<int> g_threadsStarted{0};

}  // namespace

namespace replaced_new {

void* Allocate(std::size_t size) noexcept {
    long left = g_untilRefused.load();
    while (left > 0 && !g_untilRefused.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1) {
        g_refused = true;
        return nullptr;
    }
    return std::malloc(size != 0 ? size : 1);
}

// Kept out of line: inlined into the replaced operator delete, the call of
// free would look to the compiler like one for a block from operator new.
[[gnu::noinline]] void Release(void* block) noexcept { std::free(block); }

}  // namespace replaced_new

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
    if (g_threadsRefused) return EAGAIN;
    ++g_threadsStarted;
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attributes, start, argument);
}

namespace {

using namespace digest;
using namespace testing_support;

// A message long enough for the threaded forms to start their threads after
// measuring the groups (fused::State::kProbe).
const std::string& Message() {
    static const std::string message = PatternBytes(300 * 1024 + 77);
    return message;
}

// One form of the one-pass digest of Message(); raises what the library
// raises, and allocates nothing of its own.
struct Form {
    std::string name;
    std::function<TMultiHash(const TMultiSet&)> run;
};

std::vector<Form> Forms(const TempDir& dir) {
    const std::string file = dir.Write("message", Message());
    std::vector<Form> forms;
    for (unsigned threads : {1u, 3u, 8u}) {
        forms.push_back({"MemoryMulti, " + std::to_string(threads) + " threads", [threads](const TMultiSet& set) {
                             return MemoryMulti(set, Message().data(), Message().size(), threads);
                         }});
        forms.push_back({"FileMulti, " + std::to_string(threads) + " threads",
                         [file, threads](const TMultiSet& set) { return FileMulti(set, file, threads); }});
    }
    // Read from its start by every call.
    const auto stream = std::make_shared<MemoryStream>(Message());
    forms.push_back({"StreamMulti", [stream](const TMultiSet& set) { return StreamMulti(set, stream.get(), -1); }});
    return forms;
}

// The sets: all nineteen (every group, so three threads at work), and one
// digest of each group.
std::vector<TMultiSet> Sets() {
    return {TMultiSet::All(256), TMultiSet().AddMD5(), TMultiSet().AddSHA2(TSHA2HashSize::sha384),
            TMultiSet().AddSHA3(TKeccakHashSize::SHAKE128, 1352)};
}

// Calls `run` with its n-th allocation refused, for n = 1, 2, ... until a
// call makes fewer than n: each call gives the `expected` digests or raises
// EOutOfMemory. Returns how many allocations a call makes.
long ExpectEachAllocationRefused(const std::function<TMultiHash()>& run, const std::vector<std::string>& expected) {
    for (long n = 1;; ++n) {
        TMultiHash got;
        bool outOfMemory = false;
        std::string other;
        g_refused = false;
        g_untilRefused = n;
        try {
            got = run();
        } catch (const EOutOfMemory&) {
            outOfMemory = true;
        } catch (const std::exception& error) {
            g_untilRefused = 0;
            other = std::string(typeid(error).name()) + ": " + error.what();
        }
        g_untilRefused = 0;
        const bool refused = g_refused.exchange(false);
        SCOPED_TRACE("allocation " + std::to_string(n) + (refused ? " refused" : " not reached"));
        EXPECT_EQ(other, "") << "raised";
        if (outOfMemory) {
            EXPECT_TRUE(refused) << "EOutOfMemory with all memory given";
        } else if (other.empty()) {
            EXPECT_EQ(Described(got), expected);
        }
        if (!refused) return n - 1;
        if (::testing::Test::HasFailure()) return n;
    }
}

TEST(MultiFaults, EveryAllocationOfEveryFormRefusedInTurn) {
    const TempDir dir;
    for (const TMultiSet& set : Sets()) {
        const std::vector<std::string> expected = Expected(set, Message());
        for (const Form& form : Forms(dir)) {
            SCOPED_TRACE(form.name + ", " + std::to_string(set.Requests().size()) + " digests");
            EXPECT_GT(ExpectEachAllocationRefused([&] { return form.run(set); }, expected), 0);
        }
    }
}

// Makes a call again as long as it raises EOutOfMemory, as a caller that
// catches the error would.
template <class Call>
auto Again(const Call& call) {
    for (;;) {
        try {
            return call();
        } catch (const EOutOfMemory&) {
        }
    }
}

// Piece by piece, every call that fails made again with the same bytes: the
// digests are still the units'.
TEST(MultiFaults, AFailedCallMadeAgainGivesTheRightDigests) {
    const std::string& message = Message();
    const std::size_t cuts[] = {0, 100, 70000, 200001, message.size() - 3};
    const std::size_t last = cuts[std::size(cuts) - 1];
    for (const TMultiSet& set : Sets()) {
        SCOPED_TRACE(std::to_string(set.Requests().size()) + " digests");
        const std::vector<std::string> expected = Expected(set, message);
        for (bool lastBytesToFinal : {false, true}) {
            SCOPED_TRACE(lastBytesToFinal ? "last bytes given to FinalMulti" : "FinalMulti without bytes");
            ExpectEachAllocationRefused(
                [&] {
                    TMultiContext context = Again([&] { return InitMulti(set); });
                    const auto update = [&](std::size_t from, std::size_t to) {
                        Again([&] {
                            UpdateMulti(context, message.data() + from, to - from);
                            return true;
                        });
                    };
                    for (std::size_t i = 1; i < std::size(cuts); ++i) update(cuts[i - 1], cuts[i]);
                    if (lastBytesToFinal) {
                        return Again([&] { return FinalMulti(context, message.data() + last, message.size() - last); });
                    }
                    update(last, message.size());
                    return Again([&] { return FinalMulti(context); });
                },
                expected);
        }
    }
}

TEST(MultiFaults, AContextThatCannotBeHadRaisesOutOfMemory) {
    const TMultiSet all = TMultiSet::All(256);
    g_untilRefused = 1;
    ExpectError([&] { InitMulti(all); }, "EOutOfMemory", "Out of memory");
    g_untilRefused = 0;
}

TEST(MultiFaults, ThreadsTheSystemRefusesLeaveTheirShareToTheCaller) {
    const TempDir dir;
    for (const TMultiSet& set : Sets()) {
        const std::vector<std::string> expected = Expected(set, Message());
        for (const Form& form : Forms(dir)) {
            SCOPED_TRACE(form.name + ", " + std::to_string(set.Requests().size()) + " digests");
            g_threadsRefused = true;
            TMultiHash got;
            try {
                got = form.run(set);
            } catch (const std::exception& error) {
                ADD_FAILURE() << "raised " << error.what();
            }
            g_threadsRefused = false;
            EXPECT_EQ(Described(got), expected);
        }
    }
}

// The many-message forms with threads the system refuses: the values of one
// thread. With threads it starts: exactly as many as asked for.
TEST(MultiFaults, TheManyMessageFormsWithThreadsRefusedOrStarted) {
    const TempDir dir;
    std::vector<std::string> messages, names;
    for (int i = 0; i < 40; ++i) {
        messages.push_back(PatternBytes(static_cast<std::size_t>(i) * 997));
        names.push_back(dir.Write(std::to_string(i), messages.back()));
    }
    std::vector<TLanesMessage> list;
    for (const std::string& message : messages) list.push_back({message.data(), message.size()});
    const TMultiSet set = TMultiSet().AddMD5().AddSHA2(TSHA2HashSize::sha512);
    std::vector<std::vector<std::string>> expected;
    for (const std::string& message : messages) expected.push_back(Expected(set, message));
    const auto files = [&](unsigned threads) {
        std::vector<std::vector<std::string>> got;
        for (const TLanesFileResult& result : FileLanes(set, names, threads)) got.push_back(Described(result.Hash));
        return got;
    };
    const auto jobs = [&](unsigned threads) {
        std::vector<std::vector<std::string>> got;
        std::size_t next = 0;
        TLanesOptions options;
        options.Threads = threads;
        DigestJobs(
            [&](TDigestJob& job) {
                if (next == names.size()) return false;
                job.FileName = names[next++];
                job.Set = set;
                return true;
            },
            [&](std::size_t, TLanesFileResult& result) { got.push_back(Described(result.Hash)); }, options);
        return got;
    };
    const auto memory = [&](unsigned threads) {
        std::vector<std::vector<std::string>> got;
        for (const TMultiHash& hash : MemoryLanes(set, list, threads)) got.push_back(Described(hash));
        return got;
    };
    for (unsigned threads : {2u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        g_threadsRefused = true;
        EXPECT_EQ(files(threads), expected) << "FileLanes, refused";
        EXPECT_EQ(jobs(threads), expected) << "DigestJobs, refused";
        EXPECT_EQ(memory(threads), expected) << "MemoryLanes, refused";
        g_threadsRefused = false;
        g_threadsStarted = 0;
        EXPECT_EQ(files(threads), expected);
        EXPECT_EQ(g_threadsStarted.load(), static_cast<int>(threads)) << "FileLanes";
        g_threadsStarted = 0;
        EXPECT_EQ(jobs(threads), expected);
        EXPECT_EQ(g_threadsStarted.load(), static_cast<int>(threads)) << "DigestJobs";
        g_threadsStarted = 0;
        EXPECT_EQ(memory(threads), expected);
        EXPECT_EQ(g_threadsStarted.load(), static_cast<int>(threads) - 1) << "MemoryLanes: the caller is one";
    }
}

}  // namespace
