// What the byte streams share on every platform: their error objects and
// the argument checks of the stream entry points. The named-file stream
// itself lives in stream_posix.cpp and stream_windows.cpp.
#include "digest/stream.h"

#include <cstring>

#include "digest/errors.h"

namespace digest {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

void TFileStream::RaiseOpenError() const {
    throw EFOpenError("Unable to open file " + Quoted(fileName_));
}

void TFileStream::RaiseReadError(int error) const {
    throw EReadError("Unable to read file " + Quoted(fileName_) + ": " + std::strerror(error));
}

}  // namespace digest

namespace digest {

std::int64_t ResolveStreamCount(TStream& stream, std::int64_t count) {
    if (count == 0) count = stream.Size() - stream.Position();
    if (count < 0) {
        stream.SetPosition(0);
        count = stream.Size();
    }
    return count;
}

}  // namespace digest

namespace digest {

TStream& RequireStream(TStream* stream, const char* entryPoint) {
    if (stream == nullptr) throw Exception(std::string(entryPoint) + ": Stream is not assigned.");
    return *stream;
}

}  // namespace digest
