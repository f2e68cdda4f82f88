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
