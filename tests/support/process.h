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

// Which standard stream RunOnTerminal puts on the terminal.
enum class TerminalStream { Output, Error };

// Runs with standard output (or standard error) on a pseudo-terminal of
// `columns` columns in raw mode, so line ends arrive exactly as written;
// what the terminal shows lands in the result's `out` (or `err`), the other
// stream is captured as usual.
ProcessResult RunOnTerminal(const std::vector<std::string>& argv, unsigned short columns,
                            TerminalStream terminal = TerminalStream::Output);

// The programs under test. The end-to-end tests are compiled with the paths
// of the native build; two environment settings point them at another build
// of the same programs, started through a user-mode emulator that takes the
// options of qemu-user (the 32-bit Linux programs under qemu-i386):
//   DIGEST_TEST_PROGRAM_DIR  the folder of that build's programs and of its
//                            fault-injection library, under their usual names
//   DIGEST_TEST_EMULATOR     the emulator's command, words separated by spaces
//
// ProgramPath gives the file to run for `nativePath`, the native build's
// program (or preload library): that path itself, or the file of the same
// name in DIGEST_TEST_PROGRAM_DIR.
std::string ProgramPath(const std::string& nativePath);

// The words that start a program under test, argv[0] its path: `argv`
// itself, or the emulator's words followed by `argv`.
std::vector<std::string> ProgramCommand(const std::vector<std::string>& argv);

// RunProcess for a program under test. Through an emulator the settings of
// options.environment are handed to the program with the emulator's -E
// option, so that LD_PRELOAD takes effect in the program, not the emulator.
ProcessResult RunProgram(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// A program under test, named by the native build's path, run with
// arguments: `const Program RunTool(TOOL_BIN); RunTool({"-c", "list"});`.
class Program {
public:
    explicit Program(const std::string& nativePath) : path_(ProgramPath(nativePath)) {}
    const std::string& Path() const noexcept { return path_; }
    ProcessResult operator()(const std::vector<std::string>& args, const ProcessOptions& options = {}) const;

private:
    std::string path_;
};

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
