// What a name leads to, looked up without opening it (links followed): for
// the many-file digests, which choose how to read a file before they open it
// (lanes.cpp). Defined with the platform's named-file stream
// (stream_posix.cpp, stream_windows.cpp). Internal to the library: not
// installed.
#pragma once

#include <cstdint>
#include <filesystem>

namespace digest {

struct TFileProbe {
    int Error = 0;  // errno of a failed look-up; the rest is then unset
    bool Regular = false;
    std::int64_t Size = 0;
};

TFileProbe ProbeFile(const std::filesystem::path& name) noexcept;

}  // namespace digest
