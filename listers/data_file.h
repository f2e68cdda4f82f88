// A file opened for its digest by the listers (sigprint, veritag and its
// Windows build), with a stdio buffer large enough that their small read
// requests do not cost a system call each.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace listers {

// Size of the stdio buffer of every file opened for its digest. The tools'
// own read requests stay as they are; with stdio's default buffer (often
// 4096 bytes) each of them would cost a system call of its own.
inline constexpr std::size_t kFileBufferSize = 128 * 1024;

// Closed on destruction; empty until open() succeeds.
class DataFile {
public:
    DataFile() = default;
    DataFile(const char* name, const char* mode) { open(name, mode); }
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile();

    // Opens `name` with the stdio `mode` ("r" or "rb"), once per object; on
    // failure the stream stays empty and errno tells why. When no memory is
    // left for the large buffer, the file keeps stdio's own.
    void open(const char* name, const char* mode);
    std::FILE* get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }

private:
    std::unique_ptr<char[]> buffer_;
    std::FILE* file_ = nullptr;
};

}  // namespace listers
