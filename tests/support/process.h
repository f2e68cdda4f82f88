// Runs a built program as a child process and captures what it writes.
#pragma once

#include <cstdio>
#include <filesystem>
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
    std::string stdoutFile;       // when set, handle 1 writes to this file (e.g. /dev/full)
    bool stdoutBrokenPipe = false;  // handle 1 is a pipe whose reading end is already closed
    bool unprivileged = false;    // when run as root, drop to user "nobody"
    std::vector<std::string> environment;  // "NAME=value" settings added for the child
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Runs with standard output on a pseudo-terminal of `columns` columns in raw
// mode, so line ends arrive exactly as written.
ProcessResult RunOnTerminal(const std::vector<std::string>& argv, unsigned short columns);

// A program's logic run in-process: its main function over argument words,
// with standard output and standard error captured in temporary files, or
// standard output given by the caller (whose contents are then not read).
struct InProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};
using ProgramMain = int (*)(int argc, char* const argv[], std::FILE* out, std::FILE* err);
InProcessResult RunInProcess(ProgramMain program, std::vector<std::string> words, std::FILE* out = nullptr);

// Makes `path` the working directory until the object goes away, so that a
// test's files are named by short relative names.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::string& path);
    ~ScopedWorkingDir();
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

private:
    std::filesystem::path previous_;
};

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
