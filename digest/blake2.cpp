// BLAKE2b and BLAKE2s over their compression families (engines/registry.h).
// The two differ in word width, block size, rounds and rotations, which
// the engines know, and in the facts of the table below; everything here is
// written once for both.
//
// BLAKE2 compresses a message's last block with a flag of its own and
// counts only the message's bytes in it, so every form keeps the last block
// back until it knows the message ends: the context's buffer holds 1 to a
// block of bytes once any came, the stream loop holds the last block of each
// piece, and a key's block waits in the state (TBLAKE2State::KeyPending).
//
// The facts of each function live here, not in the catalogue: BLAKE2 enters
// the catalogue later, with its rows.
#include "digest/blake2.h"

#include <algorithm>
#include <cstring>

#include "digest/bits.h"
#include "digest/core/buffers.h"
#include "digest/core/byte_digest.h"
#include "digest/core/stream_loop.h"
#include "digest/core/wide_string.h"
#include "digest/engines/blake2_constants.h"
#include "digest/engines/registry.h"
#include "digest/errors.h"

namespace digest {

namespace {

// The facts of a function, indexed by TBLAKE2HashSize.
struct Function {
    std::uint32_t blockSize;
    std::uint32_t maxBits;      // the full output length
    std::uint32_t maxKeyBytes;
};
constexpr Function kFunctions[] = {
    {engines::kBLAKE2bBlock, 512, 64},
    {engines::kBLAKE2sBlock, 256, 32},
};
static_assert(kMaxBLAKE2Block == engines::kBLAKE2bBlock);

// Streams are read in pieces of this many bytes, a whole number of blocks
// of either function.
constexpr std::size_t kStreamPiece = 1048576;

std::string Ordinal(TBLAKE2HashSize size) { return std::to_string(static_cast<std::int32_t>(size)); }

const Function* FindFunction(TBLAKE2HashSize size) noexcept {
    const auto index = static_cast<std::size_t>(size);
    return index < std::size(kFunctions) ? &kFunctions[index] : nullptr;
}

const Function& RequireFunction(TBLAKE2HashSize size, const char* entryPoint) {
    const Function* function = FindFunction(size);
    if (function == nullptr) {
        throw Exception(std::string(entryPoint) + ": Unknown hash size (" + Ordinal(size) + ").");
    }
    return *function;
}

// A state whose block size is not its function's (a hand-made or damaged
// record) is refused, as the sponge's is.
const Function& RequireConsistentState(const TBLAKE2State& state, const char* entryPoint) {
    const Function& function = RequireFunction(state.HashSize, entryPoint);
    if (state.BlockSize != function.blockSize || state.HashBits == 0 || state.HashBits > function.maxBits ||
        state.HashBits % 8 != 0) {
        throw Exception(std::string(entryPoint) + ": State does not match hash size (" + Ordinal(state.HashSize) +
                        ").");
    }
    return function;
}

// Calls f(words, family) with the state's words and its compression family.
template <class F>
decltype(auto) WithWords(TBLAKE2State& state, F&& f) {
    if (state.HashSize == TBLAKE2HashSize::BLAKE2b) return f(state.Words64, engines::blake2b);
    return f(state.Words32, engines::blake2s);
}

// Compresses `count` whole blocks, none of them the message's last, after
// the key's block if it still waits.
void Compress(TBLAKE2State& state, const std::uint8_t* blocks, std::size_t count) {
    WithWords(state, [&](auto& words, auto& family) {
        const auto run = family.Run();
        if (state.KeyPending) {
            run(words.H.data(), words.T.data(), state.KeyBlock.data(), 1, state.BlockSize, false);
            state.KeyPending = false;
        }
        if (count != 0) run(words.H.data(), words.T.data(), blocks, count, state.BlockSize, false);
    });
}

// Compresses the message's last block: `size` bytes (0 to a block), the
// rest of the block zeros.
void CompressLast(TBLAKE2State& state, const std::uint8_t* bytes, std::size_t size) {
    std::uint8_t block[kMaxBLAKE2Block] = {};
    if (size != 0) std::memcpy(block, bytes, size);
    WithWords(state, [&](auto& words, auto& family) {
        family.Run()(words.H.data(), words.T.data(), block, 1, size, true);
    });
}

template <class W>
void StoreOutput(const TBLAKE2Words<W>& words, std::uint8_t* out, std::size_t size) {
    std::uint8_t bytes[8 * sizeof(W)];
    for (std::size_t i = 0; i < 8; ++i) StoreWord<W, ByteOrder::Little>(bytes + i * sizeof(W), words.H[i]);
    std::memcpy(out, bytes, size);
}

// Reads a stream in pieces of kStreamPiece bytes (see core::ReadPieces); the last
// block of each full piece waits in `held` until the next read shows that
// more of the message follows.
TBLAKE2Hash AbsorbStream(TBLAKE2State state, TStream& stream, std::int64_t count) {
    const std::size_t block = state.BlockSize;
    std::uint8_t held[kMaxBLAKE2Block];
    bool holding = false;
    return core::ReadPieces(
        stream, count, kStreamPiece,
        [&](const std::uint8_t* piece) {
            if (holding) Compress(state, held, 1);
            Compress(state, piece, kStreamPiece / block - 1);
            std::memcpy(held, piece + kStreamPiece - block, block);
            holding = true;
        },
        [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t) {
            if (holding && size == 0) return LastBufferBLAKE2(state, held, block);
            if (holding) Compress(state, held, 1);
            return LastBufferBLAKE2(state, bytes, size);
        });
}

}  // namespace

std::uint32_t GetBlockSize(TBLAKE2HashSize HashSize) { return RequireFunction(HashSize, "GetBlockSize").blockSize; }

TBLAKE2State InitialBLAKE2State(TBLAKE2HashSize HashSize, std::uint32_t HashBits, std::string_view Key) {
    const char* const entryPoint = "InitialBLAKE2State";
    const Function& function = RequireFunction(HashSize, entryPoint);
    if (HashBits % 8 != 0) throw Exception(std::string(entryPoint) + ": HashBits must be divisible by 8.");
    if (HashBits > function.maxBits) {
        throw Exception(std::string(entryPoint) + ": HashBits must be at most " + std::to_string(function.maxBits) +
                        ".");
    }
    if (Key.size() > function.maxKeyBytes) {
        throw Exception(std::string(entryPoint) + ": Key must be at most " + std::to_string(function.maxKeyBytes) +
                        " bytes.");
    }
    TBLAKE2State state;
    state.HashSize = HashSize;
    state.HashBits = HashBits == 0 ? function.maxBits : HashBits;
    state.BlockSize = function.blockSize;
    // The parameter block's first word: digest length, key length, fanout 1
    // and depth 1; the other parameters are 0.
    const auto parameters = 0x01010000u | static_cast<std::uint32_t>(Key.size()) << 8 | state.HashBits / 8;
    std::copy(std::begin(engines::kBLAKE2bIV), std::end(engines::kBLAKE2bIV), state.Words64.H.begin());
    std::copy(std::begin(engines::kBLAKE2sIV), std::end(engines::kBLAKE2sIV), state.Words32.H.begin());
    state.Words64.H[0] ^= parameters;
    state.Words32.H[0] ^= parameters;
    if (!Key.empty()) {
        std::memcpy(state.KeyBlock.data(), Key.data(), Key.size());
        state.KeyPending = true;
    }
    return state;
}

std::string BLAKE2ToStr(const TBLAKE2Hash& Hash) { return bytes::ToStr(Hash); }

TBLAKE2Hash StrToBLAKE2(TBLAKE2HashSize HashSize, const std::string& Str) {
    const Function* function = FindFunction(HashSize);
    if (function == nullptr) {
        throw Exception("StrToBLAKE2: Unknown source hash size (" + Ordinal(HashSize) + ").");
    }
    return bytes::Parse(&TBLAKE2Hash::HashSize, HashSize, Str, bytes::TextDigits(Str, function->maxBits / 8));
}

bool TryStrToBLAKE2(TBLAKE2HashSize HashSize, const std::string& Str, TBLAKE2Hash& Hash) {
    return bytes::TryParse([&] { return StrToBLAKE2(HashSize, Str); }, Hash);
}

TBLAKE2Hash StrToBLAKE2Def(TBLAKE2HashSize HashSize, const std::string& Str, const TBLAKE2Hash& Default) {
    return bytes::ParseOr([&] { return StrToBLAKE2(HashSize, Str); }, Default);
}

int CompareBLAKE2(const TBLAKE2Hash& A, const TBLAKE2Hash& B) { return bytes::Compare(A, B); }

bool SameBLAKE2(const TBLAKE2Hash& A, const TBLAKE2Hash& B) { return bytes::Same(&TBLAKE2Hash::HashSize, A, B); }

TBLAKE2Hash BinaryCorrectBLAKE2(const TBLAKE2Hash& Hash) { return Hash; }

void BufferBLAKE2(TBLAKE2State& State, const void* Buffer, std::size_t Size) {
    if (Size == 0) return;
    RequireConsistentState(State, "BufferBLAKE2");
    if (Size % State.BlockSize != 0) {
        throw Exception("BufferBLAKE2: Buffer size is not divisible by " + std::to_string(State.BlockSize) + ".");
    }
    Compress(State, static_cast<const std::uint8_t*>(Buffer), Size / State.BlockSize);
}

TBLAKE2Hash LastBufferBLAKE2(TBLAKE2State State, const void* Buffer, std::size_t Size) {
    RequireConsistentState(State, "LastBufferBLAKE2");
    const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
    const std::size_t block = State.BlockSize;
    if (Size != 0) {
        const std::size_t whole = (Size - 1) / block * block;
        Compress(State, bytes, whole / block);
        CompressLast(State, bytes + whole, Size - whole);
    } else if (State.KeyPending) {
        // The empty message of a keyed digest: the key's block is the last.
        State.KeyPending = false;
        WithWords(State, [&](auto& words, auto& family) {
            family.Run()(words.H.data(), words.T.data(), State.KeyBlock.data(), 1, block, true);
        });
    } else if (State.Words64.T[0] != 0 || State.Words64.T[1] != 0 || State.Words32.T[0] != 0 ||
               State.Words32.T[1] != 0) {
        throw Exception("LastBufferBLAKE2: The message's last block went to BufferBLAKE2.");
    } else {
        CompressLast(State, bytes, 0);
    }

    TBLAKE2Hash hash;
    hash.HashSize = State.HashSize;
    hash.HashBits = State.HashBits;
    hash.Data = bytes::Allocate(State.HashBits / 8);
    WithWords(State, [&](const auto& words, auto&) { StoreOutput(words, hash.Data.data(), hash.Data.size()); });
    return hash;
}

TBLAKE2Hash MemoryBLAKE2(TBLAKE2HashSize HashSize, const void* Buffer, std::size_t Size, std::uint32_t HashBits,
                         std::string_view Key) {
    return LastBufferBLAKE2(InitialBLAKE2State(HashSize, HashBits, Key), Buffer, Size);
}

TBLAKE2Hash StringBLAKE2(TBLAKE2HashSize HashSize, const std::string& Str, std::uint32_t HashBits,
                         std::string_view Key) {
    return MemoryBLAKE2(HashSize, Str.data(), Str.size(), HashBits, Key);
}

TBLAKE2Hash WideStringBLAKE2(TBLAKE2HashSize HashSize, const std::u16string& Str, std::uint32_t HashBits,
                             std::string_view Key) {
    return core::WithUtf16LeBytes(Str, [&](const void* bytes, std::size_t size) {
        return MemoryBLAKE2(HashSize, bytes, size, HashBits, Key);
    });
}

TBLAKE2Hash AnsiStringBLAKE2(TBLAKE2HashSize HashSize, const std::string& Str, std::uint32_t HashBits,
                             std::string_view Key) {
    return StringBLAKE2(HashSize, Str, HashBits, Key);
}

TBLAKE2Hash StreamBLAKE2(TBLAKE2HashSize HashSize, TStream* Stream, std::uint32_t HashBits, std::int64_t Count,
                         std::string_view Key) {
    TStream& stream = RequireStream(Stream, "StreamBLAKE2");
    // Every argument is checked before the stream is touched.
    const TBLAKE2State state = InitialBLAKE2State(HashSize, HashBits, Key);
    return bytes::OutOfMemoryAsError([&] { return AbsorbStream(state, stream, Count); });
}

TBLAKE2Hash FileBLAKE2(TBLAKE2HashSize HashSize, const std::string& FileName, std::uint32_t HashBits,
                       std::string_view Key) {
    const TBLAKE2State state = InitialBLAKE2State(HashSize, HashBits, Key);
    return bytes::OutOfMemoryAsError([&] {
        TFileStream stream(FileName);
        return AbsorbStream(state, stream, -1);
    });
}

TBLAKE2Context InitBLAKE2(TBLAKE2HashSize HashSize, std::uint32_t HashBits, std::string_view Key) {
    TBLAKE2State state = InitialBLAKE2State(HashSize, HashBits, Key);
    TBLAKE2Context context = core::AllocateRecord<TBLAKE2ContextRecord>();
    // The key's block is the first of the buffered bytes: compressed when
    // more comes, the last block of an empty message otherwise.
    if (state.KeyPending) {
        std::memcpy(context->Buffer, state.KeyBlock.data(), state.BlockSize);
        context->Buffered = state.BlockSize;
        state.KeyPending = false;
    }
    context->State = state;
    return context;
}

void UpdateBLAKE2(TBLAKE2Context& Context, const void* Buffer, std::size_t Size) {
    TBLAKE2ContextRecord& context = *Context;
    core::FeedBlocksHoldingLast(context.Buffer, context.Buffered, context.State.BlockSize, Buffer, Size,
                                [&](const std::uint8_t* blocks, std::size_t count) {
                                    Compress(context.State, blocks, count);
                                });
}

TBLAKE2Hash FinalBLAKE2(TBLAKE2Context& Context, const void* Buffer, std::size_t Size) {
    UpdateBLAKE2(Context, Buffer, Size);
    return FinalBLAKE2(Context);
}

TBLAKE2Hash FinalBLAKE2(TBLAKE2Context& Context) {
    TBLAKE2Hash result = LastBufferBLAKE2(Context->State, Context->Buffer, Context->Buffered);
    Context.reset();
    return result;
}

TBLAKE2Hash BLAKE2_Hash(TBLAKE2HashSize HashSize, const void* Buffer, std::size_t Size, std::uint32_t HashBits,
                        std::string_view Key) {
    return MemoryBLAKE2(HashSize, Buffer, Size, HashBits, Key);
}

}  // namespace digest
