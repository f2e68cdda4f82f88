// Helper of the scalar rounds in the engines for x86 extensions. Internal
// linkage, like everything those files share: each engine file gets its own
// copy, compiled with its own instruction-set flags (see kernels.h).
#pragma once

#include <concepts>

#include "digest/engines/word_ops.h"

namespace digest::engines {

namespace {

// The value of a partial sum as it stands: the compiler may not regroup the
// additions around it, which keeps the order chosen for a round's dependency
// chains (compilers otherwise reassociate integer sums freely). Not on 32-bit
// x86, whose few registers the compiler needs to itself.
template <std::unsigned_integral T>
inline T Settled(T x) {
#if defined(__x86_64__)
    asm("" : "+r"(x));
#endif
    return x;
}

}  // namespace

}  // namespace digest::engines
