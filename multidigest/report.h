// The report driver of multidigest: usage text, existence test and the
// per-file report with its error trap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "multidigest/line_output.h"

namespace multidigest {

enum ExitStatus : int {
    kExitOk = 0,
    kExitUsage = 1,
    kExitNotFound = 42,
};

// Writes the reports of the named files, in order, to `out` and returns the
// exit status.
int RunReport(const std::vector<std::string>& names, LineOutput& out);

// "Filesize" line of a file of `size` bytes.
std::string SizeLine(std::int64_t size);

}  // namespace multidigest
