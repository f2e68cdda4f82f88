// The MD5 entry points: thin wrappers over the shared engine and the shared
// digest-record helpers.
#include "digest/md5.h"

#include "digest/word_digest.h"

namespace digest {

namespace {

using Engine = md::Engine<MD5Traits>;
constexpr ByteOrder kOrder = MD5Traits::kOrder;
// The text is parsed one byte (two digits) at a time.
constexpr std::size_t kParseGroupDigits = 2;

}  // namespace

std::string MD5ToStr(const TMD5Hash& Hash) { return words::ToStr<kOrder>(Hash); }

TMD5Hash StrToMD5(const std::string& Str) {
    return words::FromStr<kOrder, TMD5Hash>(Str, kParseGroupDigits);
}

bool TryStrToMD5(const std::string& Str, TMD5Hash& Hash) {
    return words::TryParse([&] { return StrToMD5(Str); }, Hash);
}

TMD5Hash StrToMD5Def(const std::string& Str, const TMD5Hash& Default) {
    TMD5Hash result = Default;
    if (!TryStrToMD5(Str, result)) return Default;
    return result;
}

int CompareMD5(const TMD5Hash& A, const TMD5Hash& B) { return words::Compare<kOrder>(A, B); }

bool SameMD5(const TMD5Hash& A, const TMD5Hash& B) { return A.Words == B.Words; }

TMD5Hash BinaryCorrectMD5(const TMD5Hash& Hash) { return words::BinaryCorrect<kOrder>(Hash); }

void BufferMD5(TMD5Hash& Hash, const void* Buffer, std::size_t Size) {
    Engine::Buffer(Hash, Buffer, Size);
}

TMD5Hash LastBufferMD5(TMD5Hash Hash, const void* Buffer, std::size_t Size,
                       std::uint64_t MessageLength) {
    return Engine::LastBuffer(Hash, Buffer, Size, {MessageLength, 0});
}

TMD5Hash LastBufferMD5(TMD5Hash Hash, const void* Buffer, std::size_t Size) {
    return LastBufferMD5(Hash, Buffer, Size, std::uint64_t{Size} * 8);
}

TMD5Hash MemoryMD5(const void* Buffer, std::size_t Size) {
    return LastBufferMD5(InitialMD5State, Buffer, Size);
}

TMD5Hash StringMD5(const std::string& Str) { return MemoryMD5(Str.data(), Str.size()); }

TMD5Hash WideStringMD5(const std::u16string& Str) {
    return md::WithUtf16LeBytes(Str, MemoryMD5);
}

TMD5Hash AnsiStringMD5(const std::string& Str) { return StringMD5(Str); }

TMD5Hash StreamMD5(TStream* Stream, std::int64_t Count) {
    return Engine::Stream(RequireStream(Stream, "StreamMD5"), Count, InitialMD5State);
}

TMD5Hash FileMD5(const std::string& FileName) {
    return Engine::File(FileName, InitialMD5State);
}

TMD5Context InitMD5() { return Engine::Init(InitialMD5State); }

void UpdateMD5(TMD5Context& Context, const void* Buffer, std::size_t Size) {
    Engine::Update(*Context, Buffer, Size);
}

TMD5Hash FinalMD5(TMD5Context& Context, const void* Buffer, std::size_t Size) {
    UpdateMD5(Context, Buffer, Size);
    return FinalMD5(Context);
}

TMD5Hash FinalMD5(TMD5Context& Context) { return Engine::Final(Context); }

TMD5Hash MD5_Hash(const void* Buffer, std::size_t Size) { return MemoryMD5(Buffer, Size); }

}  // namespace digest
