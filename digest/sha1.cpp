// The SHA-1 entry points: thin wrappers over the shared engine and the shared
// digest-record helpers.
#include "digest/sha1.h"

#include "digest/word_digest.h"

namespace digest {

namespace {

using Engine = md::Engine<SHA1Traits>;
constexpr ByteOrder kOrder = SHA1Traits::kOrder;
// The text is parsed one word (eight digits) at a time.
constexpr std::size_t kParseGroupDigits = 8;

}  // namespace

std::string SHA1ToStr(const TSHA1Hash& Hash) { return words::ToStr<kOrder>(Hash); }

TSHA1Hash StrToSHA1(const std::string& Str) {
    return words::FromStr<kOrder, TSHA1Hash>(Str, kParseGroupDigits);
}

bool TryStrToSHA1(const std::string& Str, TSHA1Hash& Hash) {
    return words::TryParse([&] { return StrToSHA1(Str); }, Hash);
}

TSHA1Hash StrToSHA1Def(const std::string& Str, const TSHA1Hash& Default) {
    return words::ParseOr([&] { return StrToSHA1(Str); }, Default);
}

// The words are compared as numbers; with big-endian words that is the order
// of the digest bytes.
int CompareSHA1(const TSHA1Hash& A, const TSHA1Hash& B) { return words::Compare<kOrder>(A, B); }

bool SameSHA1(const TSHA1Hash& A, const TSHA1Hash& B) { return A.Words == B.Words; }

TSHA1Hash BinaryCorrectSHA1(const TSHA1Hash& Hash) { return words::BinaryCorrect<kOrder>(Hash); }

void BufferSHA1(TSHA1Hash& Hash, const void* Buffer, std::size_t Size) {
    Engine::Buffer(Hash, Buffer, Size);
}

TSHA1Hash LastBufferSHA1(TSHA1Hash Hash, const void* Buffer, std::size_t Size,
                         std::uint64_t MessageLength) {
    return Engine::LastBuffer(Hash, Buffer, Size, {MessageLength, 0});
}

TSHA1Hash LastBufferSHA1(TSHA1Hash Hash, const void* Buffer, std::size_t Size) {
    return LastBufferSHA1(Hash, Buffer, Size, std::uint64_t{Size} * 8);
}

TSHA1Hash MemorySHA1(const void* Buffer, std::size_t Size) {
    return LastBufferSHA1(InitialSHA1State, Buffer, Size);
}

TSHA1Hash StringSHA1(const std::string& Str) { return MemorySHA1(Str.data(), Str.size()); }

TSHA1Hash WideStringSHA1(const std::u16string& Str) {
    return md::WithUtf16LeBytes(Str, MemorySHA1);
}

TSHA1Hash AnsiStringSHA1(const std::string& Str) { return StringSHA1(Str); }

TSHA1Hash StreamSHA1(TStream* Stream, std::int64_t Count) {
    return Engine::Stream(RequireStream(Stream, "StreamSHA1"), Count, InitialSHA1State);
}

TSHA1Hash FileSHA1(const std::string& FileName) {
    return Engine::File(FileName, InitialSHA1State);
}

TSHA1Context InitSHA1() { return Engine::Init(InitialSHA1State); }

void UpdateSHA1(TSHA1Context& Context, const void* Buffer, std::size_t Size) {
    Engine::Update(*Context, Buffer, Size);
}

TSHA1Hash FinalSHA1(TSHA1Context& Context, const void* Buffer, std::size_t Size) {
    UpdateSHA1(Context, Buffer, Size);
    return FinalSHA1(Context);
}

TSHA1Hash FinalSHA1(TSHA1Context& Context) { return Engine::Final(Context); }

TSHA1Hash SHA1_Hash(const void* Buffer, std::size_t Size) { return MemorySHA1(Buffer, Size); }

}  // namespace digest
