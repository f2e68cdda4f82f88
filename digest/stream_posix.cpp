// The named-file stream on POSIX systems, over a plain file descriptor.
#include "digest/stream.h"
#include "digest/stream_probe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace digest {

void TFileStream::Open(const std::filesystem::path& fileName, TFileKinds kinds) { Open(fileName.native(), kinds); }

void TFileStream::Open(const std::string& fileName, TFileKinds kinds) {
    // For a regular file, O_NONBLOCK keeps the open of a FIFO from waiting
    // for a writer; the entry is then checked to be a regular file before
    // anything is read. Anything but a folder opens as a reader of it would.
    const bool regular = kinds == TFileKinds::Regular;
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (regular ? O_NONBLOCK : 0));
    if (fd_ < 0) RaiseOpenError(errno);
    struct stat info {};
    int error = 0;
    if (::fstat(fd_, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (!regular) {
        return;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    } else if (::fcntl(fd_, F_SETFL, 0) == 0) {  // clears O_NONBLOCK, the one status flag set
        return;
    } else {
        error = errno;
    }
    ::close(fd_);
    fd_ = -1;
    RaiseOpenError(error);
}

TFileStream::TFileStream(StandardInputTag) : fileName_("-"), fd_(STDIN_FILENO), owned_(false) {}

TFileStream::~TFileStream() {
    if (fd_ >= 0 && owned_) ::close(fd_);
}

TFileProbe ProbeFile(const std::filesystem::path& name) noexcept {
    struct stat info {};
    TFileProbe probe;
    if (::stat(name.c_str(), &info) != 0) {
        probe.Error = errno;
    } else {
        probe.Regular = S_ISREG(info.st_mode);
        probe.Size = static_cast<std::int64_t>(info.st_size);
    }
    return probe;
}

std::int64_t TFileStream::FilePosition() const {
    off_t position = ::lseek(fd_, 0, SEEK_CUR);
    if (position < 0) RaiseReadError(errno);
    return position;
}

void TFileStream::SeekFile(std::int64_t position) {
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) RaiseReadError(errno);
}

std::int64_t TFileStream::Size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) RaiseReadError(errno);
    return info.st_size;
}

bool TFileStream::CanReadAt() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

std::size_t TFileStream::ReadAt(void* buffer, std::size_t count, std::int64_t offset) const {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t delivered = 0;
    while (delivered < count) {
        const ssize_t got = ::pread(fd_, out + delivered, count - delivered, static_cast<off_t>(offset) + delivered);
        if (got == 0) break;
        if (got > 0) {
            delivered += static_cast<std::size_t>(got);
        } else if (errno != EINTR) {
            RaiseReadError(errno);
        }
    }
    return delivered;
}

std::size_t TFileStream::ReadOnce(void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, count);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) RaiseReadError(errno);
    }
}

}  // namespace digest
