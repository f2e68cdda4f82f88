// Runs a built program as a child process and captures what it writes.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
    std::string out;   // standard output (with a terminal: everything shown)
    std::string err;   // standard error
    int status = -1;   // exit status, or 128 + signal number
};

struct ProcessOptions {
    std::string input;            // standard input
    bool closeStdout = false;     // start with handle 1 closed
    bool unprivileged = false;    // when run as root, drop to user "nobody"
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Runs with standard output on a pseudo-terminal of `columns` columns in raw
// mode, so line ends arrive exactly as written.
ProcessResult RunOnTerminal(const std::vector<std::string>& argv, unsigned short columns);

// A fresh directory under the system's temporary folder, readable by all,
// removed with its contents when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file below the folder and returns its path.
    std::string Write(const std::string& name, const std::string& contents) const;

private:
    std::string path_;
};

}  // namespace testing_support
