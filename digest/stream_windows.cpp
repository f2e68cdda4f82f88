// The named-file stream on Windows, over a C runtime file descriptor. The
// file is opened with sharing that denies writers (FILE_SHARE_READ), so that
// nobody changes it while it is being read.
#include "digest/stream.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace digest {

namespace {

// _read takes an unsigned int count; larger requests go in pieces.
constexpr std::size_t kLargestRead = std::size_t{1} << 30;

}  // namespace

TFileStream::TFileStream(const std::string& fileName) : fileName_(fileName) {
    if (const errno_t error =
            ::_sopen_s(&fd_, fileName.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYWR, 0)) {
        fd_ = -1;
        RaiseOpenError(error);
    }
    // Devices such as NUL or CON open like files; only regular files are read.
    struct _stati64 info {};
    const bool known = ::_fstati64(fd_, &info) == 0;
    if (!known || (info.st_mode & _S_IFMT) != _S_IFREG) {
        const int error = !known ? errno : (info.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : 0;
        ::_close(fd_);
        fd_ = -1;
        RaiseOpenError(error);
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::_close(fd_);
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

std::size_t TFileStream::ReadOnce(void* buffer, std::size_t count) {
    const std::size_t request = count < kLargestRead ? count : kLargestRead;
    const int got = ::_read(fd_, buffer, static_cast<unsigned int>(request));
    if (got < 0) RaiseReadError(errno);
    return static_cast<std::size_t>(got);
}

}  // namespace digest
