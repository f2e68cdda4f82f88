// Whether this build has threads: a C++ runtime built without them (such as
// mingw-w64's win32 thread model; the Windows builds use the posix model)
// has neither std::thread nor std::mutex, and there digestsum digests one
// file after another, -j notwithstanding.
#pragma once

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
#define DIGESTSUM_THREADS 0
#else
#define DIGESTSUM_THREADS 1
#include <mutex>
#endif

namespace digestsum {

#if DIGESTSUM_THREADS
using TMutex = std::mutex;
#else
// A lock with one thread: nothing to wait for.
class TMutex {
public:
    void lock() noexcept {}
    void unlock() noexcept {}
    bool try_lock() noexcept { return true; }
};
#endif

}  // namespace digestsum
