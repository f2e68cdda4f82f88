// DIGEST_API marks the library's public interface: the entry points, the
// error and stream classes and what the public headers' inline code calls.
// The shared library is built with hidden visibility and exports only these.
#pragma once

#include "digest/cxx20.h"

#if defined(__GNUC__) && !defined(_WIN32)
#define DIGEST_API __attribute__((visibility("default")))
#else
#define DIGEST_API
#endif
