// Whether the C++ runtime starts threads. A runtime built without them (such
// as libstdc++ in mingw-w64's win32 thread model; the Windows builds use the
// posix model, which has them) has no std::thread, std::mutex or
// std::condition_variable: code that shares work between threads does it on
// the calling thread there.
#pragma once

#include <cstddef>  // the runtime's configuration

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
#define DIGEST_HAS_THREADS 0
#else
#define DIGEST_HAS_THREADS 1
#endif

#include <utility>
#include <vector>

#if DIGEST_HAS_THREADS
#include <system_error>
#include <thread>
#endif

namespace digest::core {

// The one way the library starts threads: a crew of helper threads for one
// piece of work, each joined when the crew goes, so that none outlives what
// it works on, whatever is raised meanwhile. Work whose thread cannot start
// is the caller's to do; where the runtime starts no threads, none starts.
class Crew {
public:
    Crew() = default;
    explicit Crew(std::size_t expected) {
#if DIGEST_HAS_THREADS
        threads_.reserve(expected);
#else
        static_cast<void>(expected);
#endif
    }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    ~Crew() { Join(); }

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

    std::size_t Size() const noexcept {
#if DIGEST_HAS_THREADS
        return threads_.size();
#else
        return 0;
#endif
    }

    void Join() noexcept {
#if DIGEST_HAS_THREADS
        for (std::thread& thread : threads_) {
            if (thread.joinable()) thread.join();
        }
        threads_.clear();
#endif
    }

private:
#if DIGEST_HAS_THREADS
    std::vector<std::thread> threads_;
#endif
};

}  // namespace digest::core
