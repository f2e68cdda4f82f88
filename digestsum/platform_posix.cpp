/*
 * The POSIX side of the platform layer: names stay the bytes they are, the processor count comes
 * from the affinity mask on Linux, and output, status look-ups and folder listings go straight to
 * the system calls. Each failure is returned as its errno.
 */
#include "digestsum/platform.h"

#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace digestsum {

std::vector<std::string> CommandLineWords(int argc, char** argv) { return {argv, argv + argc}; }

unsigned UsableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts only the processors this process may run on (a process pinned to 2
    // of 8 gets 2); a failed call or an empty set falls back to the hardware count.
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    // hardware_concurrency may answer 0 when it cannot tell, so 1 is the floor.
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

void UseBinaryStandardStreams() {}

int WriteOutput(std::FILE* out, std::string_view bytes) {
    errno = 0;
    // What the stream already buffers goes out first, so bytes written straight to the descriptor
    // follow it in order; errno is cleared beforehand so that a failure that sets none reports
    // EIO.
    if (std::fflush(out) != 0) return errno != 0 ? errno : EIO;
    const int fd = ::fileno(out);
    // A negative descriptor means the stream has no file of its own: the bytes then go through the
    // stream and its flush instead.
    if (fd < 0) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fflush(out) != 0) {
            return errno != 0 ? errno : EIO;
        }
        return 0;
    }
    // write may take fewer bytes than given; the loop resumes after the ones taken, retries a
    // write cut short by a signal, and treats a write of 0 as EIO so that it cannot spin.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

TFileStatus StatusOf(const std::string& name, bool followLinks) {
    struct stat info {};
    TFileStatus status;
    // With followLinks false, lstat describes a symbolic link itself rather than its target.
    if ((followLinks ? ::stat(name.c_str(), &info) : ::lstat(name.c_str(), &info)) != 0) {
        status.Error = errno;
        return status;
    }
    // Any kind other than these three stays Other, and the size is taken whatever the kind.
    if (S_ISREG(info.st_mode)) status.Kind = TFileKind::Regular;
    else if (S_ISDIR(info.st_mode)) status.Kind = TFileKind::Directory;
    else if (S_ISLNK(info.st_mode)) status.Kind = TFileKind::SymbolicLink;
    status.Size = static_cast<std::int64_t>(info.st_size);
    return status;
}

std::vector<std::string> FolderEntries(const std::string& folder, int& error) {
    std::vector<std::string> names;
    error = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        error = errno;
        return names;
    }
    for (;;) {
        // readdir returns null both at the end and on failure; errno, cleared before each call,
        // tells the two apart, so error stays 0 at a normal end.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

std::filesystem::path NativePath(const std::string& name) { return name; }

}  // namespace digestsum
