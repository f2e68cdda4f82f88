// A library preloaded into a program under test to make opening or reading
// one file fail on cue, so that failures in the middle of a run can be tested
// end to end. Settings come from the environment:
//   FAULT_PATH        the file name, exactly as the program opens it
//   FAULT_OPEN_FAILS  n: the n-th open of that file fails with EACCES
//   FAULT_READ_FAILS  n: every read through the n-th open of it fails with EIO
//
// open and open64 are both defined below under their own names; in a 32-bit
// build with 64-bit file offsets the C library's headers would rename open
// to open64, so those settings are left out here.
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

int g_opens = 0;
int g_failingFd = -1;

int Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : 0;
}

template <class Open>
int Intercept(Open real, const char* path, int flags, mode_t mode) {
    const char* target = std::getenv("FAULT_PATH");
    const bool watched = target != nullptr && path != nullptr && std::strcmp(path, target) == 0;
    if (watched && ++g_opens == Setting("FAULT_OPEN_FAILS")) {
        errno = EACCES;
        return -1;
    }
    const int fd = real(path, flags, mode);
    if (watched && fd >= 0 && g_opens == Setting("FAULT_READ_FAILS")) g_failingFd = fd;
    return fd;
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeArgument(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    static auto real = Next<int (*)(const char*, int, ...)>("open");
    return Intercept(real, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    static auto real = Next<int (*)(const char*, int, ...)>("open64");
    return Intercept(real, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t count) {
    static auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
    if (fd >= 0 && fd == g_failingFd) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, count);
}

int close(int fd) {
    static auto real = Next<int (*)(int)>("close");
    if (fd == g_failingFd) g_failingFd = -1;
    return real(fd);
}

}  // extern "C"
