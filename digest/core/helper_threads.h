// The helper threads of one call: work shared with the calling thread, each
// thread joined before the set goes, so that none outlives the bytes and
// states it works on, whatever is raised meanwhile. Where the runtime starts
// no threads (core/threads.h) none starts, and the calling thread does the
// work alone.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "digest/core/threads.h"

#if DIGEST_HAS_THREADS
#include <system_error>
#include <thread>
#endif

namespace digest::core {

class HelperThreads {
public:
    explicit HelperThreads(std::size_t count) {
#if DIGEST_HAS_THREADS
        threads_.reserve(count);
#else
        static_cast<void>(count);
#endif
    }
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;
    ~HelperThreads() {
#if DIGEST_HAS_THREADS
        for (std::thread& thread : threads_) thread.join();
#endif
    }

    // Runs `work` on a thread of its own; false if the system cannot start
    // one. Raises std::bad_alloc when the thread's start-up memory cannot be
    // had.
    template <class Work>
    bool Start(Work&& work) {
#if DIGEST_HAS_THREADS
        try {
            threads_.emplace_back(std::forward<Work>(work));
            return true;
        } catch (const std::system_error&) {
            return false;
        }
#else
        static_cast<void>(work);
        return false;
#endif
    }

private:
#if DIGEST_HAS_THREADS
    std::vector<std::thread> threads_;
#endif
};

}  // namespace digest::core
