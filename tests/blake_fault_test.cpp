// BLAKE2 and BLAKE3 when memory or threads cannot be had. Every entry point
// is run with its first allocation refused, then its second, and so on until
// a run makes no more: each run gives the right digest or raises
// EOutOfMemory, nothing else, and the threads it started are joined (a thread
// left running would end the program). BLAKE3's tree over threads, when the
// system refuses some or all of them, leaves a refused thread's share to the
// others and the calling thread.
//
// This program replaces the global operator new (replaced_new.h) and
// pthread_create, which the C++ library's threads start through; that is why
// it is a program of its own. The blocks still come from malloc, so a
// sanitizer build keeps watching them.
#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "digest/blake2.h"
#include "digest/blake3.h"
#include "digest/errors.h"
#include "support/memory_stream.h"
#include "support/oracle.h"
#include "support/process.h"
#include "support/replaced_new.h"

namespace {

// Allocations still served before the one refused; 0: none is refused.
std::atomic<long> g_untilRefused{0};
std::atomic<bool> g_allocationRefused{false};

// 0: every thread starts; n: every n-th start is refused (EAGAIN, as when
// the system is out of threads), 1 refusing them all.
std::atomic<int> g_refuseEvery{0};
std::atomic<int> g_starts{0};
std::atomic<int> g_refused{0};

}  // namespace

namespace replaced_new {

void* Allocate(std::size_t size) noexcept {
    long left = g_untilRefused.load();
    while (left > 0 && !g_untilRefused.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1) {
        g_allocationRefused = true;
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
    const int every = g_refuseEvery;
    if (every != 0 && ++g_starts % every == 0) {
        ++g_refused;
        return EAGAIN;
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attributes, start, argument);
}

namespace {

using namespace digest;
using namespace testing_support;

// A stream over bytes in memory that allocates nothing while it is read.
class FixedStream : public TStream {
public:
    explicit FixedStream(const std::string& data) : data_(data) {}
    std::int64_t Position() const override { return static_cast<std::int64_t>(position_); }
    void SetPosition(std::int64_t position) override { position_ = static_cast<std::size_t>(position); }
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, data_.size() - std::min(position_, data_.size()));
        std::memcpy(buffer, data_.data() + position_, n);
        position_ += n;
        return n;
    }

private:
    const std::string& data_;
    std::size_t position_ = 0;
};

// Calls `run` with its n-th allocation refused, for n = 1, 2, ... until a
// call makes fewer than n: each call gives the digest bytes `expected` or
// raises EOutOfMemory. Returns how many allocations a call makes.
using Bytes = std::vector<std::uint8_t>;
long ExpectEachAllocationRefused(const std::function<Bytes()>& run, const Bytes& expected) {
    for (long n = 1;; ++n) {
        Bytes got;
        std::string other;
        bool outOfMemory = false;
        g_allocationRefused = false;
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
        const bool refused = g_allocationRefused.exchange(false);
        SCOPED_TRACE("allocation " + std::to_string(n) + (refused ? " refused" : " not reached"));
        EXPECT_EQ(other, "") << "raised";
        if (outOfMemory) {
            EXPECT_TRUE(refused) << "EOutOfMemory with all memory given";
        } else if (other.empty()) {
            EXPECT_EQ(got, expected);
        }
        if (!refused) return n - 1;
        if (::testing::Test::HasFailure()) return n;
    }
}

struct Form {
    std::string name;
    std::function<Bytes()> run;
};

TEST(BLAKEFaults, EveryAllocationOfEveryFormRefusedInTurn) {
    const std::string message = RandomBytes(3 * 1048576 + 4321);
    const TempDir dir;
    const std::string file = dir.Write("m", message);
    FixedStream stream(message);
    const Bytes plain = MemoryBLAKE3(TBLAKE3Mode::Hash, message.data(), message.size(), 0).Data;
    const Bytes derived = MemoryBLAKE3(TBLAKE3Mode::DeriveKey, message.data(), message.size(), 0, "context").Data;
    for (unsigned threads : {1u, 3u}) {
        const Form forms[] = {
            {"MemoryBLAKE3",
             [&] { return MemoryBLAKE3(TBLAKE3Mode::Hash, message.data(), message.size(), 0, {}, threads).Data; }},
            {"FileBLAKE3", [&] { return FileBLAKE3(TBLAKE3Mode::Hash, file, 0, {}, threads).Data; }},
            {"StreamBLAKE3", [&] { return StreamBLAKE3(TBLAKE3Mode::Hash, &stream, 0, -1, {}, threads).Data; }},
        };
        for (const Form& form : forms) {
            SCOPED_TRACE(form.name + ", " + std::to_string(threads) + " threads");
            EXPECT_GT(ExpectEachAllocationRefused(form.run, plain), 0);
        }
    }
    EXPECT_GT(ExpectEachAllocationRefused(
                  [&] {
                      TBLAKE3Context context = InitBLAKE3(TBLAKE3Mode::DeriveKey, 0, "context");
                      UpdateBLAKE3(context, message.data(), message.size());
                      return FinalBLAKE3(context).Data;
                  },
                  derived),
              0);
    for (const TBLAKE2HashSize size : {TBLAKE2HashSize::BLAKE2b, TBLAKE2HashSize::BLAKE2s}) {
        SCOPED_TRACE("size " + std::to_string(static_cast<int>(size)));
        const Bytes expected = MemoryBLAKE2(size, message.data(), message.size(), 0, "key").Data;
        const Form forms[] = {
            {"MemoryBLAKE2", [&] { return MemoryBLAKE2(size, message.data(), message.size(), 0, "key").Data; }},
            {"FileBLAKE2", [&] { return FileBLAKE2(size, file, 0, "key").Data; }},
            {"StreamBLAKE2", [&] { return StreamBLAKE2(size, &stream, 0, -1, "key").Data; }},
            {"InitBLAKE2 ... FinalBLAKE2",
             [&] {
                 TBLAKE2Context context = InitBLAKE2(size, 0, "key");
                 UpdateBLAKE2(context, message.data(), message.size());
                 return FinalBLAKE2(context).Data;
             }},
        };
        for (const Form& form : forms) {
            SCOPED_TRACE(form.name);
            EXPECT_GT(ExpectEachAllocationRefused(form.run, expected), 0);
        }
    }
}

TEST(BLAKE3Threads, ThreadsTheSystemRefusesLeaveTheirShareToTheOthers) {
    const std::string message = RandomBytes(6 * 1048576 + 12345);
    const TempDir dir;
    const std::string file = dir.Write("m", message);
    const std::string expected = BLAKE3ToStr(MemoryBLAKE3(TBLAKE3Mode::Hash, message.data(), message.size(), 0));
    for (int every : {1, 2, 3}) {
        for (unsigned threads : {2u, 4u}) {
            SCOPED_TRACE("every " + std::to_string(every) + "th start refused, " + std::to_string(threads) +
                         " threads");
            g_refuseEvery = every;
            g_refused = 0;
            const std::string memory =
                BLAKE3ToStr(MemoryBLAKE3(TBLAKE3Mode::Hash, message.data(), message.size(), 0, {}, threads));
            const std::string named = BLAKE3ToStr(FileBLAKE3(TBLAKE3Mode::Hash, file, 0, {}, threads));
            MemoryStream stream(message);
            const std::string streamed = BLAKE3ToStr(StreamBLAKE3(TBLAKE3Mode::Hash, &stream, 0, -1, {}, threads));
            g_refuseEvery = 0;
            EXPECT_GT(g_refused, 0) << "no start was refused";
            EXPECT_EQ(memory, expected);
            EXPECT_EQ(named, expected);
            EXPECT_EQ(streamed, expected);
        }
    }
}

}  // namespace
