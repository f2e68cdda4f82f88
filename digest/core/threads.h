// Whether the C++ runtime starts threads. The Windows builds' win32 thread
// model of libstdc++ has no std::thread, std::mutex or
// std::condition_variable: code that shares work between threads does it on
// the calling thread there.
#pragma once

#include <cstddef>  // the runtime's configuration

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
#define DIGEST_HAS_THREADS 0
#else
#define DIGEST_HAS_THREADS 1
#endif
