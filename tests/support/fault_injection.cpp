// A library preloaded into a program under test to make opening or reading
// one file fail on cue, or memory run out once that file is open, so that
// failures in the middle of a run can be tested end to end. Settings come
// from the environment:
//   FAULT_PATH         the file name, exactly as the program opens it
//   FAULT_OPEN_FAILS   n: the n-th open of that file fails with EACCES
//   FAULT_READ_FAILS   n: every read through the n-th open of it fails with EIO
//                      (here and below, reads at positions as well)
//   FAULT_READ_AFTER   b: with FAULT_READ_FAILS, those reads first deliver b
//                      bytes in all as usual, so that the file fails part-way
//   FAULT_READ_DELAY_MS m: every read of that file first waits m
//                      milliseconds, so that a run over it lasts
//   FAULT_GROW         b: the first read of each open of that file first
//                      appends b bytes to it, as a writer still writing
//                      it would: the file has grown since the program
//                      looked at its size
//   FAULT_ALLOC_FAILS  n: from the first open of that file on, every
//                      allocation of n bytes or more (malloc, calloc,
//                      realloc and the aligned forms, and so operator new)
//                      fails with ENOMEM
//   FAULT_ALLOC_FROM   n: the n-th allocation the program makes from the
//                      start of its main function on, and every one after
//                      it, fails with ENOMEM (no FAULT_PATH needed)
//   FAULT_OPEN_SIGNAL  s: the first open of that file raises signal s
//                      instead, as if the user pressed Ctrl-C (s = 2) just
//                      as the program reached it
//   FAULT_WRITE_MOST   b: every write to standard output writes at most b
//                      bytes, as a pipe or a device may (no FAULT_PATH
//                      needed)
//
// The opens that FAULT_OPEN_FAILS and FAULT_READ_FAILS count are those of
// open and open64; stdio opens a file through the C library's own inner
// calls, which cannot be intercepted, so fopen and fopen64 are intercepted
// themselves, for FAULT_ALLOC_FAILS only. Allocations fail only after the
// program has itself opened the file, or (FAULT_ALLOC_FROM) once its main
// function has started, which __libc_start_main is intercepted to see: the
// dynamic loader, the start-up of the C and C++ libraries (the C++ library's
// reserve for exceptions included) and the program's allocations before
// that point are served as usual.
//
// The allocation functions hand on to the C library's allocator by its own
// names (__libc_malloc and so on), which needs no look-up that could itself
// allocate. A build with the sanitizers, whose allocator owns malloc and
// free, leaves them out (FAULT_INJECTION_WITHOUT_ALLOCATIONS): there the
// setting has no effect.
//
// open and open64 are both defined below under their own names; in a 32-bit
// build with 64-bit file offsets the C library's headers would rename open
// to open64 (and fopen to fopen64), so those settings are left out here.
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int g_opens = 0;
int g_failingFd = -1;
int g_watchedFd = -1;  // the last open of the file
std::atomic<bool> g_grown{false};  // whether the watched open's first read has grown the file
// Allocations of this many bytes or more fail; 0 while none does.
std::size_t g_allocationLimit = 0;

int Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : 0;
}

bool Watched(const char* path) {
    const char* target = std::getenv("FAULT_PATH");
    return target != nullptr && path != nullptr && std::strcmp(path, target) == 0;
}

// Called after each open of the watched file.
void Opened() {
    const int limit = Setting("FAULT_ALLOC_FAILS");
    if (g_allocationLimit == 0 && limit > 0) g_allocationLimit = static_cast<std::size_t>(limit);
}

template <class Open>
int Intercept(Open real, const char* path, int flags, mode_t mode) {
    const bool watched = Watched(path);
    if (watched && Setting("FAULT_OPEN_SIGNAL") > 0) ::raise(Setting("FAULT_OPEN_SIGNAL"));
    if (watched && ++g_opens == Setting("FAULT_OPEN_FAILS")) {
        errno = EACCES;
        return -1;
    }
    const int fd = real(path, flags, mode);
    if (watched && fd >= 0 && g_opens == Setting("FAULT_READ_FAILS")) g_failingFd = fd;
    if (watched && fd >= 0) {
        g_watchedFd = fd;
        g_grown = false;
    }
    if (watched) Opened();
    return fd;
}

template <class FOpen>
std::FILE* InterceptStdio(FOpen real, const char* path, const char* mode) {
    std::FILE* file = real(path, mode);
    if (Watched(path)) Opened();
    return file;
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeArgument(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

#ifndef FAULT_INJECTION_WITHOUT_ALLOCATIONS
// FAULT_ALLOC_FROM once main has started, and the allocations counted since.
long g_allocationsFrom = 0;
std::atomic<long> g_allocations{0};

// Whether an allocation of `size` bytes is to fail; sets errno if so.
bool Refused(std::size_t size) {
    const bool counted = g_allocationsFrom > 0 && ++g_allocations >= g_allocationsFrom;
    if (!counted && (g_allocationLimit == 0 || size < g_allocationLimit)) return false;
    errno = ENOMEM;
    return true;
}

using MainFunction = int (*)(int, char**, char**);
MainFunction g_main = nullptr;

// The program's main, with the allocations counted from its start.
int CountingMain(int argc, char** argv, char** environment) {
    g_allocationsFrom = Setting("FAULT_ALLOC_FROM");
    return g_main(argc, argv, environment);
}
#endif

}  // namespace

extern "C" {

#ifndef FAULT_INJECTION_WITHOUT_ALLOCATIONS
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
#endif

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

std::FILE* fopen(const char* path, const char* mode) {
    static auto real = Next<std::FILE* (*)(const char*, const char*)>("fopen");
    return InterceptStdio(real, path, mode);
}

std::FILE* fopen64(const char* path, const char* mode) {
    static auto real = Next<std::FILE* (*)(const char*, const char*)>("fopen64");
    return InterceptStdio(real, path, mode);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    const int most = fd == 1 ? Setting("FAULT_WRITE_MOST") : 0;
    if (most > 0 && count > static_cast<size_t>(most)) count = static_cast<size_t>(most);
    return real(fd, buffer, count);
}

extern "C++" {
namespace {

// What happens to the watched file before each of its reads: the delay,
// and the growth at the first.
void BeforeRead(int fd) {
    if (fd < 0 || fd != g_watchedFd) return;
    if (const int delay = Setting("FAULT_READ_DELAY_MS"); delay > 0) ::usleep(static_cast<useconds_t>(delay) * 1000);
    if (const int grow = Setting("FAULT_GROW"); grow > 0 && !g_grown.exchange(true)) {
        static auto realOpen = Next<int (*)(const char*, int, ...)>("open");
        static auto realWrite = Next<ssize_t (*)(int, const void*, size_t)>("write");
        const int writer = realOpen(std::getenv("FAULT_PATH"), O_WRONLY | O_APPEND);
        for (int left = grow; writer >= 0 && left > 0;) {
            static const char kBytes[4096] = {'+'};
            const int chunk = left < static_cast<int>(sizeof kBytes) ? left : static_cast<int>(sizeof kBytes);
            if (realWrite(writer, kBytes, static_cast<size_t>(chunk)) != chunk) break;
            left -= chunk;
        }
        if (writer >= 0) ::close(writer);
    }
}

// A read of `count` bytes by `real` (read, or a read at a position), made to
// fail once FAULT_READ_AFTER bytes of the failing open are delivered.
template <class Real>
ssize_t Read(int fd, size_t count, Real&& real) {
    BeforeRead(fd);
    if (fd >= 0 && fd == g_failingFd) {
        static std::atomic<std::size_t> delivered{0};
        const std::size_t allowed = static_cast<std::size_t>(Setting("FAULT_READ_AFTER"));
        const std::size_t before = delivered.load();
        if (before >= allowed) {
            errno = EIO;
            return -1;
        }
        if (count > allowed - before) count = allowed - before;
        const ssize_t got = real(count);
        if (got > 0) delivered += static_cast<std::size_t>(got);
        return got;
    }
    return real(count);
}

}  // namespace
}  // extern "C++"

ssize_t read(int fd, void* buffer, size_t count) {
    static auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
    return Read(fd, count, [&](size_t n) { return real(fd, buffer, n); });
}

// Reads at positions (the threads of one file), watched alike.
ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    static auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return Read(fd, count, [&](size_t n) { return real(fd, buffer, n, offset); });
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
    static auto real = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return Read(fd, count, [&](size_t n) { return real(fd, buffer, n, offset); });
}

int close(int fd) {
    static auto real = Next<int (*)(int)>("close");
    if (fd == g_failingFd) g_failingFd = -1;
    if (fd == g_watchedFd) g_watchedFd = -1;
    return real(fd);
}

#ifndef FAULT_INJECTION_WITHOUT_ALLOCATIONS
// The C library's start of a program, which calls its main: handed the
// counting main instead.
int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtldFini)(), void* stackEnd) {
    using Start = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);
    static auto real = Next<Start>("__libc_start_main");
    g_main = main;
    return real(CountingMain, argc, argv, init, fini, rtldFini, stackEnd);
}

void* malloc(size_t size) noexcept { return Refused(size) ? nullptr : __libc_malloc(size); }

void* calloc(size_t count, size_t size) noexcept {
    // A product that overflows is left to the C library to refuse.
    if (size != 0 && count <= static_cast<size_t>(-1) / size && Refused(count * size)) return nullptr;
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) noexcept { return Refused(size) ? nullptr : __libc_realloc(block, size); }

void* memalign(size_t alignment, size_t size) noexcept {
    return Refused(size) ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept { return memalign(alignment, size); }

int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    // Reports through its result; errno stays as it was.
    const int saved = errno;
    void* got = memalign(alignment, size);
    errno = saved;
    if (got == nullptr) return ENOMEM;
    *block = got;
    return 0;
}
#endif

}  // extern "C"
