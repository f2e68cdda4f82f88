// The byte sources that the digest units read: an abstract readable, seekable
// stream and the stream over a named file.
#pragma once

#include "digest/cxx20.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "digest/export.h"

namespace digest {

class DIGEST_API TStream {
public:
    virtual ~TStream() = default;

    virtual std::int64_t Position() const = 0;
    virtual void SetPosition(std::int64_t position) = 0;
    virtual std::int64_t Size() const = 0;
    // Reads up to `count` bytes and returns how many were delivered; 0 means
    // the end of the data. A failing read raises instead of returning 0, so
    // that a damaged source is never taken for a shorter one.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
};

// What a named-file stream opens: a regular file only, or anything that can
// be read but a folder (a FIFO, a device, a file of /proc).
enum class TFileKinds { Regular, AnyButFolder };

// A named file opened for reading: a regular file; anything else (a
// directory, a FIFO, a device, a socket) is refused with EFOpenError, whose
// SystemError() is EISDIR for a folder and EINVAL for the others, so that
// reading never blocks or wanders into a device. Opened with
// TFileKinds::AnyButFolder it reads whatever the name leads to but a folder
// (refused with EISDIR), waiting for a writer as a FIFO does. A failing read
// raises EReadError.
//
// The name is an 8-bit string as the platform's narrow file functions take
// it, or a std::filesystem::path in the platform's own form (wide characters
// on Windows, so that names outside the ANSI code page open too).
//
// Requests smaller than kReadAhead are served from a read-ahead buffer that
// is filled with one system read of up to kReadAhead bytes, so that a loop
// of small requests does not make one system call each; larger requests go
// straight to the file. A failing system read raises in the request that
// makes it. Position counts the bytes delivered, not those read ahead.
class DIGEST_API TFileStream final : public TStream {
public:
    explicit TFileStream(const std::string& fileName);
    explicit TFileStream(const char* fileName) : TFileStream(std::string(fileName)) {}
    explicit TFileStream(const std::filesystem::path& fileName, TFileKinds kinds = TFileKinds::Regular);
    // Standard input, read from where it stands (not closed with the stream).
    static std::unique_ptr<TFileStream> StandardInput();
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    std::int64_t Size() const override;
    std::size_t Read(void* buffer, std::size_t count) override;
    // Up to `count` bytes as they come: what is read ahead, else one system
    // read; 0 at the end of the file. Unlike Read, the bytes of the reads
    // before a failing one are all delivered (a reader of lines checks them
    // before it meets the failure).
    std::size_t ReadSome(void* buffer, std::size_t count);
    // Positioned reads, for threads that read one file at once: up to
    // `count` bytes from `offset` (from the file's start), read after read
    // until `count` bytes or the end of the file, without moving the
    // stream's position or touching what it read ahead; safe from several
    // threads at once while nothing else uses the stream. Only where
    // CanReadAt(): a regular file, not a pipe or a terminal.
    bool CanReadAt() const;
    std::size_t ReadAt(void* buffer, std::size_t count, std::int64_t offset) const;

    const std::string& FileName() const noexcept { return fileName_; }

    static constexpr std::size_t kReadAhead = 128 * 1024;

private:
    // The platform's own reading and seeking: ReadFile reads until `count`
    // bytes or the end of the file, ReadOnce makes one system read (0 at the
    // end of the file); both raise EReadError on failure.
    std::size_t ReadFile(void* buffer, std::size_t count);
    std::size_t ReadOnce(void* buffer, std::size_t count);
    std::int64_t FilePosition() const;
    void SeekFile(std::int64_t position);
    // The read-ahead buffer, allocated on first use; false without memory.
    bool AllocateReadAhead() noexcept;

    // The error objects of a failed open and a failed read, alike on every
    // platform; the opening and reading themselves are the platform's own.
    [[noreturn]] void RaiseOpenError(int error) const;
    [[noreturn]] void RaiseReadError(int error) const;

    struct StandardInputTag {};
    explicit TFileStream(StandardInputTag);
    // The platform's opening of a name: an 8-bit one, and one in the
    // platform's own form.
    void Open(const std::string& fileName, TFileKinds kinds);
    void Open(const std::filesystem::path& fileName, TFileKinds kinds);

    std::string fileName_;
    int fd_ = -1;  // a C runtime file descriptor on every platform
    bool owned_ = true;  // closed with the stream
    // Bytes read ahead: those from aheadBegin_ to aheadEnd_ are not yet
    // delivered. Allocated on the first small request.
    std::unique_ptr<unsigned char[]> ahead_;
    std::size_t aheadBegin_ = 0;
    std::size_t aheadEnd_ = 0;
};

}  // namespace digest

namespace digest {

// Resolves the Count argument of the stream digest entry points: 0 selects
// the rest of the stream from its position; a negative count (as given, or
// from a position beyond the end) rewinds to 0 and selects the whole stream;
// a positive count is used as it is, from the current position.
DIGEST_API std::int64_t ResolveStreamCount(TStream& stream, std::int64_t count);

}  // namespace digest

namespace digest {

// The stream argument of a stream entry point, checked to be assigned; a null
// stream raises "<entryPoint>: Stream is not assigned.".
DIGEST_API TStream& RequireStream(TStream* stream, const char* entryPoint);

}  // namespace digest
