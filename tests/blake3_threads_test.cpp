// BLAKE3's tree over threads when the system refuses some or all of them:
// a thread that cannot start leaves its share to the others and the calling
// thread, and the digest is that of one thread. This program replaces
// pthread_create, which the C++ library's threads start through; that is
// why it is a program of its own.
#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "digest/blake3.h"
#include "support/memory_stream.h"
#include "support/oracle.h"
#include "support/process.h"

namespace {

// 0: every thread starts; n: every n-th start is refused (EAGAIN, as when
// the system is out of threads), 1 refusing them all.
std::atomic<int> g_refuseEvery{0};
std::atomic<int> g_starts{0};
std::atomic<int> g_refused{0};

}  // namespace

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
