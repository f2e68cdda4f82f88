// The named-file stream on Windows, over a C runtime file descriptor. The
// file is opened with sharing that denies writers (FILE_SHARE_READ), so that
// nobody changes it while it is being read.
#include "digest/stream.h"
#include "digest/stream_probe.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace digest {

namespace {

// _read takes an unsigned int count; larger requests go in pieces.
constexpr std::size_t kLargestRead = std::size_t{1} << 30;

}  // namespace

namespace {

// The C runtime's calls for the two forms of a name.
int Status(const char* name, struct _stati64* info) { return ::_stati64(name, info); }
int Status(const wchar_t* name, struct _stati64* info) { return ::_wstati64(name, info); }
errno_t OpenShared(int* fd, const char* name, int flags) { return ::_sopen_s(fd, name, flags, _SH_DENYWR, 0); }
errno_t OpenShared(int* fd, const wchar_t* name, int flags) { return ::_wsopen_s(fd, name, flags, _SH_DENYWR, 0); }

// Opens a name for reading into `fd`, or leaves it -1 with `error` set.
template <class Char>
void OpenNamed(int& fd, const Char* fileName, TFileKinds kinds, int& error) {
    // A folder does not open as a file here; it is named as such.
    struct _stati64 named {};
    if (Status(fileName, &named) == 0 && (named.st_mode & _S_IFMT) == _S_IFDIR) {
        error = EISDIR;
        return;
    }
    if (const errno_t failed = OpenShared(&fd, fileName, _O_RDONLY | _O_BINARY | _O_NOINHERIT)) {
        fd = -1;
        error = failed;
        return;
    }
    // Devices such as NUL or CON open like files; only regular files are
    // read unless anything but a folder is.
    struct _stati64 info {};
    const bool known = ::_fstati64(fd, &info) == 0;
    const bool folder = known && (info.st_mode & _S_IFMT) == _S_IFDIR;
    if (!known || folder || (kinds == TFileKinds::Regular && (info.st_mode & _S_IFMT) != _S_IFREG)) {
        error = !known ? errno : folder ? EISDIR : EINVAL;
        ::_close(fd);
        fd = -1;
    }
}

}  // namespace

void TFileStream::Open(const std::string& fileName, TFileKinds kinds) {
    int error = 0;
    OpenNamed(fd_, fileName.c_str(), kinds, error);
    if (fd_ < 0) RaiseOpenError(error);
}

void TFileStream::Open(const std::filesystem::path& fileName, TFileKinds kinds) {
    int error = 0;
    OpenNamed(fd_, fileName.c_str(), kinds, error);
    if (fd_ < 0) RaiseOpenError(error);
}

TFileStream::TFileStream(StandardInputTag) : fileName_("-"), fd_(0), owned_(false) {}

TFileStream::~TFileStream() {
    if (fd_ >= 0 && owned_) ::_close(fd_);
}

TFileProbe ProbeFile(const std::filesystem::path& name) noexcept {
    struct _stati64 info {};
    TFileProbe probe;
    if (::_wstati64(name.c_str(), &info) != 0) {
        probe.Error = errno;
    } else {
        probe.Regular = (info.st_mode & _S_IFMT) == _S_IFREG;
        probe.Size = static_cast<std::int64_t>(info.st_size);
    }
    return probe;
}

std::int64_t TFileStream::FilePosition() const {
    const __int64 position = ::_lseeki64(fd_, 0, SEEK_CUR);
    if (position < 0) RaiseReadError(errno);
    return position;
}

void TFileStream::SeekFile(std::int64_t position) {
    if (::_lseeki64(fd_, position, SEEK_SET) < 0) RaiseReadError(errno);
}

std::int64_t TFileStream::Size() const {
    struct _stati64 info {};
    if (::_fstati64(fd_, &info) != 0) RaiseReadError(errno);
    return info.st_size;
}

bool TFileStream::CanReadAt() const {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    return handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_DISK;
}

// A read with an offset of its own (OVERLAPPED on a handle opened for
// synchronous reading: the call waits, and other threads' reads with their
// own offsets are not disturbed).
std::size_t TFileStream::ReadAt(void* buffer, std::size_t count, std::int64_t offset) const {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    if (handle == INVALID_HANDLE_VALUE) RaiseReadError(EBADF);
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t delivered = 0;
    while (delivered < count) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + delivered;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const std::size_t request = std::min(count - delivered, kLargestRead);
        DWORD got = 0;
        if (!::ReadFile(handle, out + delivered, static_cast<DWORD>(request), &got, &where)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            RaiseReadError(EIO);
        }
        if (got == 0) break;
        delivered += got;
    }
    return delivered;
}

std::size_t TFileStream::ReadOnce(void* buffer, std::size_t count) {
    const std::size_t request = count < kLargestRead ? count : kLargestRead;
    const int got = ::_read(fd_, buffer, static_cast<unsigned int>(request));
    if (got < 0) RaiseReadError(errno);
    return static_cast<std::size_t>(got);
}

}  // namespace digest
