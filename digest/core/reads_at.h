// Positioned reads of a stream, for threads that read one message at once
// (the BLAKE3 tree over threads): each reads its own pieces where they lie,
// and the copies out of the file run side by side instead of in turn. A
// file stream of a regular file has them; so does a stream of the library's
// that wraps one (the counting stream of DigestJobs). Internal to the
// library: not installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "digest/stream.h"

namespace digest::core {

// Reads up to `count` bytes from `offset` (from the start of the file), read
// after read until `count` bytes or the end; raises the stream's errors.
using PositionedRead = std::function<std::size_t(void* buffer, std::size_t count, std::int64_t offset)>;

// A stream of the library's own that reads at positions through the stream
// it wraps, where that one can.
class ReadsAt {
public:
    virtual PositionedRead Positioned() = 0;

protected:
    ~ReadsAt() = default;
};

// What reads `stream` at positions, or an empty function where nothing does
// (a pipe, standard input, a caller's own stream).
inline PositionedRead PositionedReads(TStream& stream) {
    if (auto* file = dynamic_cast<TFileStream*>(&stream)) {
        if (!file->CanReadAt()) return {};
        return [file](void* buffer, std::size_t count, std::int64_t offset) {
            return file->ReadAt(buffer, count, offset);
        };
    }
    if (auto* wrapper = dynamic_cast<ReadsAt*>(&stream)) return wrapper->Positioned();
    return {};
}

}  // namespace digest::core
