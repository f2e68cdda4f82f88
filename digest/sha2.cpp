// The size-tagged SHA-2 entry points: each dispatches on the size to the
// entry point of the size's record type, and so to the shared block
// functions, whose compression comes from the SHA-256 and SHA-512 engine
// families.
#include "digest/sha2.h"

#include <utility>

#include "digest/catalogue.h"
#include "digest/core/buffers.h"
#include "digest/core/wide_string.h"
#include "digest/engines/registry.h"

namespace digest {

// Runs count 64-byte blocks into the eight words in place, by whatever function the SHA-256
// family's Run returns; SHA-224 and SHA-256 both come here.
void SHA2_32Traits::Compress(TSHA2Hash_32& hash, const std::uint8_t* blocks, std::size_t count) noexcept {
    engines::sha256.Run()(hash.Words.data(), blocks, count);
}

// The same for 128-byte blocks and 64-bit words, through the SHA-512 family, for the four 64-bit
// sizes.
void SHA2_64Traits::Compress(TSHA2Hash_64& hash, const std::uint8_t* blocks, std::size_t count) noexcept {
    engines::sha512.Run()(hash.Words.data(), blocks, count);
}

namespace {

// A size's construction and running record follow its traits, so the two 32-bit sizes share one
// pair and the four 64-bit sizes the other.
template <SHA2Record R>
using ConstructionOf = md::Construction<SHA2TraitsOf<R>>;

template <SHA2Record R>
using RunningOf = md::ContextRecord<SHA2TraitsOf<R>>;

// Digests a whole buffer in one call from the size's initial value, taking the length in bits from
// n; entryPoint only names the caller in an unknown-size error.
TSHA2Hash Memory(TSHA2HashSize size, const char* entryPoint, const void* buffer, std::size_t n) {
    return WithSHA2Record(size, entryPoint, [&]<class R>(std::type_identity<R>) {
        return TaggedSHA2(LastBufferSHA2(InitialSHA2State<R>(), buffer, n));
    });
}

}  // namespace

void BufferSHA2_32(TSHA2Hash_32& Hash, const void* Buffer, std::size_t Size) {
    md::Construction<SHA2_32Traits>::Buffer(Hash, Buffer, Size);
}

void BufferSHA2_64(TSHA2Hash_64& Hash, const void* Buffer, std::size_t Size) {
    md::Construction<SHA2_64Traits>::Buffer(Hash, Buffer, Size);
}

// Prints only the size's digest bytes: a SHA-224 record holds eight words but shows 28 bytes, 56
// digits.
std::string SHA2ToStr(const TSHA2Hash& Hash) {
    return WithSHA2Record(Hash.HashSize, "SHA2ToStr", [&]<class R>(std::type_identity<R>) {
        return SHA2ToStr(SizedHash<R>(Hash));
    });
}

TSHA2Hash StrToSHA2(TSHA2HashSize HashSize, const std::string& Str) {
    return WithSHA2Record(HashSize, "StrToSHA2", [&]<class R>(std::type_identity<R>) {
        return TaggedSHA2(StrToSHA2<R>(Str));
    });
}

bool TryStrToSHA2(TSHA2HashSize HashSize, const std::string& Str, TSHA2Hash& Hash) {
    return WithSHA2Record(HashSize, "TryStrToSHA2", [&]<class R>(std::type_identity<R>) {
        // Parsed into a local, so that on false Hash keeps its former words and size.
        R parsed{};
        if (!TryStrToSHA2(Str, parsed)) return false;
        Hash = TaggedSHA2(parsed);
        return true;
    });
}

TSHA2Hash StrToSHA2Def(TSHA2HashSize HashSize, const std::string& Str, const TSHA2Hash& Default) {
    if (Default.HashSize != HashSize) {
        throw Exception(
            "StrToSHA2Def: Requested hash size differs from hash size of default value (" +
            SizeOrdinal(HashSize) + "," + SizeOrdinal(Default.HashSize) + ")");
    }
    // Starts from Default and lets a successful parse overwrite it; the parse's result is dropped,
    // so a text that does not parse yields Default.
    TSHA2Hash result = Default;
    TryStrToSHA2(HashSize, Str, result);
    return result;
}

bool SameSHA2(const TSHA2Hash& A, const TSHA2Hash& B) {
    // Checked before the dispatch, so that both records are then read as the same union member.
    if (A.HashSize != B.HashSize) return false;
    return WithSHA2Record(A.HashSize, "SameSHA2", [&]<class R>(std::type_identity<R>) {
        return SameSHA2(SizedHash<R>(A), SizedHash<R>(B));
    });
}

TSHA2Hash BinaryCorrectSHA2(const TSHA2Hash& Hash) {
    return WithSHA2Record(Hash.HashSize, "BinaryCorrectSHA2", [&]<class R>(std::type_identity<R>) {
        return TaggedSHA2(BinaryCorrectSHA2(SizedHash<R>(Hash)));
    });
}

// SizedHash gives a reference to the member, so the blocks are compressed into Hash in place and
// its size tag is kept.
void BufferSHA2(TSHA2Hash& Hash, const void* Buffer, std::size_t Size) {
    WithSHA2Record(Hash.HashSize, "BufferSHA2", [&]<class R>(std::type_identity<R>) {
        BufferSHA2(SizedHash<R>(Hash), Buffer, Size);
    });
}

TSHA2Hash LastBufferSHA2(const TSHA2Hash& Hash, const void* Buffer, std::size_t Size,
                         TOctaWord MessageLength) {
    return WithSHA2Record(Hash.HashSize, "LastBufferSHA2", [&]<class R>(std::type_identity<R>) {
        return TaggedSHA2(sha2::LastBuffer(SizedHash<R>(Hash), Buffer, Size, MessageLength));
    });
}

TSHA2Hash LastBufferSHA2(const TSHA2Hash& Hash, const void* Buffer, std::size_t Size,
                         std::int64_t MessageLength) {
    return LastBufferSHA2(Hash, Buffer, Size, TOctaWord{static_cast<std::uint64_t>(MessageLength), 0});
}

TSHA2Hash LastBufferSHA2(const TSHA2Hash& Hash, const void* Buffer, std::size_t Size,
                         std::uint64_t Low, std::uint64_t High) {
    return LastBufferSHA2(Hash, Buffer, Size, TOctaWord{Low, High});
}

// The bit count of Size bytes: 100 bytes give Low 800 and High 0; High gets bits only from 2^61
// bytes on.
TSHA2Hash LastBufferSHA2(const TSHA2Hash& Hash, const void* Buffer, std::size_t Size) {
    return LastBufferSHA2(Hash, Buffer, Size, TOctaWord::OfBytes(Size));
}

// An unknown size is reported under the name BufferSHA2.
TSHA2Hash MemorySHA2(TSHA2HashSize HashSize, const void* Buffer, std::size_t Size) {
    return Memory(HashSize, "BufferSHA2", Buffer, Size);
}

TSHA2Hash StringSHA2(TSHA2HashSize HashSize, const std::string& Str) {
    return MemorySHA2(HashSize, Str.data(), Str.size());
}

// Hashes the UTF-16LE bytes, two per code unit: "ab" gives 61 00 62 00.
TSHA2Hash WideStringSHA2(TSHA2HashSize HashSize, const std::u16string& Str) {
    return core::WithUtf16LeBytes(
        Str, [&](const void* bytes, std::size_t size) { return MemorySHA2(HashSize, bytes, size); });
}

// The bytes as they stand, the same digest as StringSHA2.
TSHA2Hash AnsiStringSHA2(TSHA2HashSize HashSize, const std::string& Str) {
    return StringSHA2(HashSize, Str);
}

TSHA2Hash StreamSHA2(TSHA2HashSize HashSize, TStream* Stream, std::int64_t Count) {
    // The stream is checked before the size, so a null stream raises first.
    TStream& stream = RequireStream(Stream, "StreamSHA2");
    return WithSHA2Record(HashSize, "StreamSHA2", [&]<class R>(std::type_identity<R>) {
        return TaggedSHA2(R{ConstructionOf<R>::Stream(stream, Count, InitialSHA2State<R>())});
    });
}

TSHA2Hash FileSHA2(TSHA2HashSize HashSize, const std::string& FileName) {
    TFileStream stream(FileName);
    // Count -1 reads the whole file from its start.
    return StreamSHA2(HashSize, &stream, -1);
}

TSHA2Context InitSHA2(TSHA2HashSize HashSize) {
    return WithSHA2Record(HashSize, "SHA2_Hash", [&]<class R>(std::type_identity<R>) {
        auto context = core::AllocateRecord<TSHA2ContextRecord>();
        // HashSize is stored beside the running record because the variant alone cannot tell the
        // size: SHA-224 and SHA-256 share one alternative, and the four 64-bit sizes share the
        // other.
        context->HashSize = HashSize;
        context->Running.emplace<RunningOf<R>>().State = InitialSHA2State<R>();
        return context;
    });
}

void UpdateSHA2(TSHA2Context& Context, const void* Buffer, std::size_t Size) {
    // Visits whichever running record InitSHA2 placed, with no size dispatch; Context must not be
    // null, as FinalSHA2 leaves it.
    std::visit(
        [&]<class T>(md::ContextRecord<T>& running) { md::Construction<T>::Update(running, Buffer, Size); },
        Context->Running);
}

TSHA2Hash FinalSHA2(TSHA2Context& Context, const void* Buffer, std::size_t Size) {
    // Size need not be a whole number of blocks; the update takes it like any other piece.
    UpdateSHA2(Context, Buffer, Size);
    return FinalSHA2(Context);
}

TSHA2Hash FinalSHA2(TSHA2Context& Context) {
    const TSHA2Hash result =
        WithSHA2Record(Context->HashSize, "FinalSHA2", [&]<class R>(std::type_identity<R>) {
            // Reads the alternative that InitSHA2 chose for this size; the result is taken before
            // the reset because finishing reads through the handle.
            return TaggedSHA2(R{ConstructionOf<R>::Finish(std::get<RunningOf<R>>(Context->Running))});
        });
    Context.reset();
    return result;
}

// The same digest as MemorySHA2, with errors named SHA2_Hash.
TSHA2Hash SHA2_Hash(TSHA2HashSize HashSize, const void* Buffer, std::size_t Size) {
    return Memory(HashSize, "SHA2_Hash", Buffer, Size);
}

}  // namespace digest
