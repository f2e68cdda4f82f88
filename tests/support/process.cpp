/*
 * Starts programs under test as child processes and captures their output, either through
 * anonymous temporary files or on a pseudo-terminal; it also runs a program's main function
 * in-process and provides scoped helpers for the working directory and temporary folders. Children
 * get their standard streams through dup2 after fork and report setup failures with distinct exit
 * codes: 125 for the output file, 126 for dropping privileges and 127 for execv. When
 * DIGEST_TEST_EMULATOR is set, RunProgram prefixes the command with the emulator's words and
 * passes environment settings as -E options.
 */
#include "support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

// The message includes strerror(errno), so this must be called right after the failing call,
// before anything else can change errno.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The descriptor is duplicated before fclose so the unnamed file outlives the FILE; the rewind
// lets a child read the input from its start.
int AnonymousFile(const std::string& contents) {
    FILE* file = std::tmpfile();
    if (file == nullptr) Fail("tmpfile");
    int fd = ::dup(fileno(file));
    std::fclose(file);
    if (!contents.empty() && ::write(fd, contents.data(), contents.size()) < 0) Fail("write");
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// Parent and child share the file offset, which the child's writes have left at the end, so the
// read has to start from offset 0.
std::string ReadAll(int fd) {
    ::lseek(fd, 0, SEEK_SET);
    std::string text;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    return text;
}

[[noreturn]] void Exec(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

// A child killed by SIGPIPE (13) reports 141.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

int WaitStatus(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) Fail("waitpid");
    }
    return ExitStatus(status);
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    int in = AnonymousFile(options.input);
    int out = AnonymousFile("");
    int err = AnonymousFile("");
    // The writing end of a pipe without a reader: the reading end is closed
    // before the child exists, so its first write already fails.
    int brokenPipe = -1;
    if (options.stdoutBrokenPipe) {
        int ends[2];
        if (::pipe(ends) != 0) Fail("pipe");
        ::close(ends[0]);
        brokenPipe = ends[1];
    }
    // Files are used instead of pipes, so a child that writes a lot never blocks on a full pipe,
    // and the parent can wait first and read afterwards.
    pid_t pid = ::fork();
    if (pid < 0) Fail("fork");
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // This follows the dup2 calls, so handle 1 stays closed; the broken-pipe and stdoutFile
        // options below each reopen handle 1, and the later one wins.
        if (options.closeStdout) ::close(1);
        if (brokenPipe >= 0) {
            // The program must cope with SIGPIPE's default action itself.
            ::signal(SIGPIPE, SIG_DFL);
            ::dup2(brokenPipe, 1);
        }
        if (!options.stdoutFile.empty()) {
            const int file = ::open(options.stdoutFile.c_str(), O_WRONLY);
            if (file < 0 || ::dup2(file, 1) < 0) ::_exit(125);
        }
        // putenv keeps the pointers, which stay valid because the child's copy of `options` lives
        // until execv.
        for (const std::string& setting : options.environment) ::putenv(const_cast<char*>(setting.c_str()));
        if (options.unprivileged && ::geteuid() == 0) {
            // setgroups and setgid come before setuid, because once the user ID is 65534 the
            // process may no longer change its groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(126);
            }
        }
        Exec(argv);
    }
    // The parent's copy of the write end is closed so that the child holds the only one.
    if (brokenPipe >= 0) ::close(brokenPipe);
    ProcessResult result;
    result.status = WaitStatus(pid);
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    ::close(in);
    ::close(out);
    ::close(err);
    return result;
}

ProcessResult RunOnTerminal(const std::vector<std::string>& argv, unsigned short columns, TerminalStream terminal) {
    int master = -1, slave = -1;
    termios mode{};
    ::cfmakeraw(&mode);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    if (::openpty(&master, &slave, nullptr, &mode, &size) != 0) Fail("openpty");
    int err = AnonymousFile("");
    pid_t pid = ::fork();
    if (pid < 0) Fail("fork");
    if (pid == 0) {
        ::setsid();
        ::close(master);
        int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, 0);
        ::dup2(terminal == TerminalStream::Output ? slave : err, 1);
        ::dup2(terminal == TerminalStream::Output ? err : slave, 2);
        Exec(argv);
    }
    // The slave side stays open here until everything is read: once its last
    // descriptor closes, a read of the master side may fail with EIO before
    // it has delivered all that the child wrote. So the master is read
    // without blocking while the child runs, and drained after it has ended;
    // a read that finds nothing waiting first pushes the terminal's pending
    // input through, so the final one proves that nothing is left.
    if (::fcntl(master, F_SETFL, O_NONBLOCK) != 0) Fail("fcntl");
    ProcessResult result;
    std::string& shown = terminal == TerminalStream::Output ? result.out : result.err;
    bool ended = false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
            shown.append(buffer, got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && errno == EAGAIN && !ended) {
            pollfd ready{master, POLLIN, 0};
            ::poll(&ready, 1, 10);
            int status = 0;
            const pid_t waited = ::waitpid(pid, &status, WNOHANG);
            if (waited < 0 && errno != EINTR) Fail("waitpid");
            if (waited == pid) {
                ended = true;
                result.status = ExitStatus(status);
            }
        } else {
            break;  // nothing left after the child's end
        }
    }
    ::close(slave);
    ::close(master);
    // If the loop stopped before waitpid saw the child end, for example on a read error, the
    // status is collected here with a blocking wait.
    if (!ended) result.status = WaitStatus(pid);
    (terminal == TerminalStream::Output ? result.err : result.out) = ReadAll(err);
    ::close(err);
    return result;
}

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::vector<std::string> Emulator() {
    std::vector<std::string> words;
    std::istringstream text(Setting("DIGEST_TEST_EMULATOR"));
    for (std::string word; text >> word;) words.push_back(word);
    return words;
}

}  // namespace

// With the folder set to /other, nativePath /build/bin/tool becomes /other/tool; only the file
// name is kept.
std::string ProgramPath(const std::string& nativePath) {
    const std::string folder = Setting("DIGEST_TEST_PROGRAM_DIR");
    if (folder.empty()) return nativePath;
    return (std::filesystem::path(folder) / std::filesystem::path(nativePath).filename()).string();
}

std::vector<std::string> ProgramCommand(const std::vector<std::string>& argv) {
    std::vector<std::string> command = Emulator();
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

ProcessResult Program::operator()(const std::vector<std::string>& args, const ProcessOptions& options) const {
    std::vector<std::string> argv{path_};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, options);
}

// With emulator words "qemu-i386 -L /x" and environment {"LD_PRELOAD=a"}, the command becomes
// qemu-i386 -L /x -E LD_PRELOAD=a followed by argv. The environment is cleared so RunProcess does
// not also set it for the emulator.
ProcessResult RunProgram(const std::vector<std::string>& argv, const ProcessOptions& options) {
    std::vector<std::string> command = Emulator();
    if (command.empty()) return RunProcess(argv, options);
    ProcessOptions emulated = options;
    for (const std::string& setting : emulated.environment) {
        command.push_back("-E");
        command.push_back(setting);
    }
    emulated.environment.clear();
    command.insert(command.end(), argv.begin(), argv.end());
    return RunProcess(command, emulated);
}

namespace {

std::string Contents(std::FILE* file) {
    std::string text;
    // The program has left the file position at the end of what it wrote, so reading begins with a
    // rewind.
    std::rewind(file);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
    return text;
}

}  // namespace

// `words` is taken by value so that the char pointers in argv stay valid for the whole call. A
// caller-supplied `out` is neither read nor closed, and result.out stays empty.
InProcessResult RunInProcess(ProgramMain program, std::vector<std::string> words, std::FILE* out) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::FILE* err = std::tmpfile();
    std::FILE* captured = out == nullptr ? std::tmpfile() : nullptr;
    if (err == nullptr || (out == nullptr && captured == nullptr)) Fail("tmpfile");
    InProcessResult result;
    result.status = program(static_cast<int>(words.size()), argv.data(), captured != nullptr ? captured : out, err);
    if (captured != nullptr) {
        result.out = Contents(captured);
        std::fclose(captured);
    }
    result.err = Contents(err);
    std::fclose(err);
    return result;
}

// The previous directory is captured before the change; if changing to `path` throws, no object
// exists and the destructor does not run.
ScopedWorkingDir::ScopedWorkingDir(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
}

ScopedWorkingDir::~ScopedWorkingDir() {
    std::error_code ignored;
    // The error is ignored so that the destructor never throws, even if the previous directory has
    // been removed.
    std::filesystem::current_path(previous_, ignored);
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "digest-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder accessible only to its owner;
    // the chmod then lets other users, such as the one an unprivileged run switches to, read and
    // enter it.
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
    ::chmod(pattern.c_str(), 0755);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& contents) const {
    const std::string path = path_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    // Binary mode writes the bytes unchanged; any failure of the open or the write shows up in the
    // single check that follows.
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace testing_support
