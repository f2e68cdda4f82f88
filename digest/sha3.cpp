// The Keccak family in three layers: the permutation (the Keccak engine
// family), the sponge (core/sponge.h: absorb whole blocks, pad, squeeze), and
// here the named variants as rows of the catalogue (digest/catalogue.h). The entry points are thin
// wrappers over the sponge.
#include "digest/sha3.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "digest/catalogue.h"
#include "digest/core/buffers.h"
#include "digest/core/hex.h"
#include "digest/core/sponge.h"
#include "digest/core/stream_loop.h"
#include "digest/core/wide_string.h"
#include "digest/engines/registry.h"
#include "digest/errors.h"

namespace digest {

namespace {

// The variants are rows of the catalogue (digest/catalogue.h): rate
// (BlockSize, at most kMaxKeccakRate), output length (DigestBits, 0 when the
// caller chooses it) and first padding byte; the last byte of the padded
// block gets 0x80.

// The sponge's way down: the Keccak engine family, at the time of each call.
static_assert(std::is_same_v<sponge::Absorber, engines::KeccakAbsorb>);
sponge::Absorber Permutation() noexcept { return engines::keccak.Run(); }

// Streams are read in pieces of the largest multiple of the rate not above
// this size, so that every full piece is absorbed straight from the buffer.
constexpr std::size_t kPieceLimit = 1048576;

// A state whose block size is not its variant's rate (a hand-made or damaged
// record) would make the sponge read past its lanes; it is refused.
const TDigestInfo& RequireConsistentState(const TKeccakState& state, const char* entryPoint,
                                          const char* end) {
    const TDigestInfo& variant = RequireDigest(state.HashSize, entryPoint, end);
    if (state.BlockSize != variant.BlockSize) {
        throw Exception(std::string(entryPoint) + ": Block size " + std::to_string(state.BlockSize) +
                        " does not match hash size (" + SizeOrdinal(state.HashSize) + ").");
    }
    return variant;
}

std::vector<std::uint8_t> AllocateOutput(std::size_t size) {
    try {
        return std::vector<std::uint8_t>(size);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

// Reads a stream in pieces of a whole number of blocks (see
// core::ReadPieces).
TKeccakHash AbsorbStream(TKeccakState state, TStream& stream, std::int64_t count) {
    const std::size_t pieceSize = kPieceLimit / state.BlockSize * state.BlockSize;
    return core::ReadPieces(
        stream, count, pieceSize,
        [&](const std::uint8_t* piece) {
            sponge::Absorb(state.Sponge, piece, pieceSize / state.BlockSize, state.BlockSize, Permutation());
        },
        [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t) {
            return LastBufferSHA3(state, bytes, size);
        });
}

}  // namespace

std::uint32_t GetBlockSize(TKeccakHashSize HashSize) {
    return RequireDigest(HashSize, "GetBlockSize").BlockSize;
}

TKeccakState InitialSHA3State(TKeccakHashSize HashSize, std::uint32_t HashBits) {
    const TDigestInfo& variant = RequireDigest(HashSize, "InitialSHA3State");
    RequireHashBits(variant, HashBits, "InitialSHA3State");
    TKeccakState state;
    state.HashSize = HashSize;
    state.HashBits = variant.Variable() ? HashBits : variant.DigestBits;
    state.BlockSize = variant.BlockSize;
    return state;
}

std::string SHA3ToStr(const TKeccakHash& Hash) { return BytesToHex(Hash.Data.data(), Hash.Data.size()); }

TKeccakHash StrToSHA3(TKeccakHashSize HashSize, const std::string& Str) {
    const TDigestInfo* variant = FindDigest(HashSize);
    if (variant == nullptr) {
        throw Exception("StrToSHA3: Unknown source hash size (" + SizeOrdinal(HashSize) + ").");
    }
    const std::size_t digits = variant->Variable() ? Str.size() / 2 * 2 : variant->DigestBits / 4;
    TKeccakHash hash;
    hash.HashSize = HashSize;
    hash.HashBits = static_cast<std::uint32_t>(digits * 4);
    hash.Data = AllocateOutput(digits / 2);
    ParseHexGroups(Str, digits, digits, 2, hash.Data.data());
    return hash;
}

bool TryStrToSHA3(TKeccakHashSize HashSize, const std::string& Str, TKeccakHash& Hash) {
    try {
        Hash = StrToSHA3(HashSize, Str);
        return true;
    } catch (...) {
        Hash.HashBits = 0;
        Hash.Data.clear();
        return false;
    }
}

TKeccakHash StrToSHA3Def(TKeccakHashSize HashSize, const std::string& Str,
                         const TKeccakHash& Default) {
    TKeccakHash result;
    return TryStrToSHA3(HashSize, Str, result) ? result : Default;
}

bool SameSHA3(const TKeccakHash& A, const TKeccakHash& B) {
    return A.HashBits == B.HashBits && A.HashSize == B.HashSize && A.Data == B.Data;
}

TKeccakHash BinaryCorrectSHA3(const TKeccakHash& Hash) { return Hash; }

void BufferSHA3(TKeccakState& State, const void* Buffer, std::size_t Size) {
    if (Size == 0) return;
    RequireConsistentState(State, "BufferSHA3", ".");
    if (Size % State.BlockSize != 0) {
        throw Exception("BufferSHA3: Buffer size is not divisible by " +
                        std::to_string(State.BlockSize) + ".");
    }
    sponge::Absorb(State.Sponge, static_cast<const std::uint8_t*>(Buffer), Size / State.BlockSize,
                   State.BlockSize, Permutation());
}

TKeccakHash LastBufferSHA3(TKeccakState State, const void* Buffer, std::size_t Size) {
    const TDigestInfo& variant = RequireConsistentState(State, "LastBufferSHA3", "");
    const std::size_t rate = State.BlockSize;
    const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
    const std::size_t whole = Size - Size % rate;
    sponge::Absorb(State.Sponge, bytes, whole / rate, rate, Permutation());

    sponge::AbsorbLast(State.Sponge, bytes + whole, Size - whole, rate, variant.Padding, Permutation());

    TKeccakHash hash;
    hash.HashSize = State.HashSize;
    hash.HashBits = State.HashBits;
    hash.Data = AllocateOutput(State.HashBits / 8);
    if (!hash.Data.empty()) sponge::Squeeze(State.Sponge, rate, hash.Data.data(), hash.Data.size(), Permutation());
    return hash;
}

TKeccakHash MemorySHA3(TKeccakHashSize HashSize, const void* Buffer, std::size_t Size,
                       std::uint32_t HashBits) {
    return LastBufferSHA3(InitialSHA3State(HashSize, HashBits), Buffer, Size);
}

TKeccakHash StringSHA3(TKeccakHashSize HashSize, const std::string& Str, std::uint32_t HashBits) {
    return MemorySHA3(HashSize, Str.data(), Str.size(), HashBits);
}

TKeccakHash WideStringSHA3(TKeccakHashSize HashSize, const std::u16string& Str,
                           std::uint32_t HashBits) {
    return core::WithUtf16LeBytes(Str, [&](const void* bytes, std::size_t size) {
        return MemorySHA3(HashSize, bytes, size, HashBits);
    });
}

TKeccakHash AnsiStringSHA3(TKeccakHashSize HashSize, const std::string& Str,
                           std::uint32_t HashBits) {
    return StringSHA3(HashSize, Str, HashBits);
}

TKeccakHash StreamSHA3(TKeccakHashSize HashSize, TStream* Stream, std::uint32_t HashBits,
                       std::int64_t Count) {
    TStream& stream = RequireStream(Stream, "StreamSHA3");
    // The variant is checked by GetBlockSize first, so that an unknown one
    // raises its text; every argument is checked before the stream is touched.
    GetBlockSize(HashSize);
    return AbsorbStream(InitialSHA3State(HashSize, HashBits), stream, Count);
}

TKeccakHash FileSHA3(TKeccakHashSize HashSize, const std::string& FileName,
                     std::uint32_t HashBits) {
    TFileStream stream(FileName);
    return StreamSHA3(HashSize, &stream, HashBits, -1);
}

TSHA3Context InitSHA3(TKeccakHashSize HashSize, std::uint32_t HashBits) {
    const TKeccakState state = InitialSHA3State(HashSize, HashBits);
    TSHA3Context context = core::AllocateRecord<TSHA3ContextRecord>();
    context->State = state;
    return context;
}

void UpdateSHA3(TSHA3Context& Context, const void* Buffer, std::size_t Size) {
    TSHA3ContextRecord& context = *Context;
    const std::size_t rate = context.State.BlockSize;
    core::FeedBlocks(context.Buffer, context.Buffered, rate, Buffer, Size,
                   [&](const std::uint8_t* blocks, std::size_t count) {
                       sponge::Absorb(context.State.Sponge, blocks, count, rate, Permutation());
                   });
}

TKeccakHash FinalSHA3(TSHA3Context& Context, const void* Buffer, std::size_t Size) {
    UpdateSHA3(Context, Buffer, Size);
    return FinalSHA3(Context);
}

TKeccakHash FinalSHA3(TSHA3Context& Context) {
    TKeccakHash result = LastBufferSHA3(Context->State, Context->Buffer, Context->Buffered);
    Context.reset();
    return result;
}

TKeccakHash SHA3_Hash(TKeccakHashSize HashSize, const void* Buffer, std::size_t Size,
                      std::uint32_t HashBits) {
    return MemorySHA3(HashSize, Buffer, Size, HashBits);
}

}  // namespace digest
