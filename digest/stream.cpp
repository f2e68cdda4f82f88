// What the byte streams share on every platform: their error objects, the
// read-ahead of the named-file stream and the argument checks of the stream
// entry points. The opening, reading and seeking of the named-file stream
// live in stream_posix.cpp and stream_windows.cpp.
#include "digest/stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "digest/errors.h"

namespace digest {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

namespace {

// A name in the platform's own form, for messages: its UTF-8 text.
std::string NameOf(const std::filesystem::path& name) {
    const std::u8string text = name.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName) : fileName_(fileName) { Open(fileName, TFileKinds::Regular); }

TFileStream::TFileStream(const std::filesystem::path& fileName, TFileKinds kinds) : fileName_(NameOf(fileName)) {
    Open(fileName, kinds);
}

std::unique_ptr<TFileStream> TFileStream::StandardInput() {
    return std::unique_ptr<TFileStream>(new TFileStream(StandardInputTag{}));
}

void TFileStream::RaiseOpenError(int error) const {
    throw EFOpenError("Unable to open file " + Quoted(fileName_), error);
}

void TFileStream::RaiseReadError(int error) const {
    throw EReadError("Unable to read file " + Quoted(fileName_) + ": " + std::strerror(error), error);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t delivered = 0;
    while (delivered < count) {
        if (aheadBegin_ == aheadEnd_) {
            const std::size_t rest = count - delivered;
            // Large requests, and every request if there is no memory for
            // the buffer, go straight to the file.
            if (rest >= kReadAhead || !AllocateReadAhead()) return delivered + ReadFile(out + delivered, rest);
            aheadBegin_ = 0;
            aheadEnd_ = ReadOnce(ahead_.get(), kReadAhead);
            if (aheadEnd_ == 0) break;
        }
        const std::size_t take = std::min(count - delivered, aheadEnd_ - aheadBegin_);
        std::memcpy(out + delivered, ahead_.get() + aheadBegin_, take);
        aheadBegin_ += take;
        delivered += take;
    }
    return delivered;
}

std::size_t TFileStream::ReadSome(void* buffer, std::size_t count) {
    if (aheadBegin_ == aheadEnd_) return ReadOnce(buffer, count);
    const std::size_t take = std::min(count, aheadEnd_ - aheadBegin_);
    std::memcpy(buffer, ahead_.get() + aheadBegin_, take);
    aheadBegin_ += take;
    return take;
}

// Fills the request from the file itself, read after read, until it is
// complete or the file ends.
std::size_t TFileStream::ReadFile(void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t delivered = 0;
    while (delivered < count) {
        const std::size_t got = ReadOnce(out + delivered, count - delivered);
        if (got == 0) break;
        delivered += got;
    }
    return delivered;
}

bool TFileStream::AllocateReadAhead() noexcept {
    if (!ahead_) ahead_.reset(new (std::nothrow) unsigned char[kReadAhead]);
    return ahead_ != nullptr;
}

std::int64_t TFileStream::Position() const {
    return FilePosition() - static_cast<std::int64_t>(aheadEnd_ - aheadBegin_);
}

void TFileStream::SetPosition(std::int64_t position) {
    aheadBegin_ = aheadEnd_ = 0;
    SeekFile(position);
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
