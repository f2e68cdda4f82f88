// Memory that runs out in the middle of a run, end to end: the settings that
// preload the fault-injection library (fault_injection.cpp) into a program
// under test so that, from the first open of one file on, every allocation
// of at least a given size fails. For the test programs compiled with
// FAULT_INJECTION_LIB and FAULT_INJECTION_ALLOCATIONS (tests/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/process.h"

namespace testing_support {

// Whether memory can be made to run out: not in a sanitizer build, whose
// allocator serves malloc and operator new itself.
inline constexpr bool kMemoryFaults = FAULT_INJECTION_ALLOCATIONS != 0;
inline constexpr const char* kNoMemoryFaults =
    "memory cannot be made to run out in a sanitizer build: its allocator serves malloc and operator new";

// The environment of a program whose allocations of `limit` bytes or more
// fail once it has opened `path` (named exactly as the program opens it).
inline std::vector<std::string> MemoryRunsOutAfterOpening(const std::string& path, std::size_t limit) {
    return {"LD_PRELOAD=" + ProgramPath(FAULT_INJECTION_LIB), "FAULT_PATH=" + path,
            "FAULT_ALLOC_FAILS=" + std::to_string(limit)};
}

}  // namespace testing_support
