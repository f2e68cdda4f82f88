// BLAKE3's entry points: the mode and its key words (the table below), the
// tree of core/blake3_tree.h fed from memory, a stream or a context, and the
// root squeezed to the length asked for. The tree's way down is the chosen
// engines of the BLAKE3 families at the time of each call.
//
// The facts of the modes live here, not in the catalogue: BLAKE3 enters the
// catalogue later, with its rows.
#include "digest/blake3.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "digest/bits.h"
#include "digest/core/blake3_tree.h"
#include "digest/core/byte_digest.h"
#include "digest/core/wide_string.h"
#include "digest/engines/blake3_constants.h"
#include "digest/engines/registry.h"
#include "digest/errors.h"

namespace digest {

namespace {

// The modes, indexed by TBLAKE3Mode: the flags of every compression and the
// length of the key the mode takes (the context of DeriveKey: any).
struct Mode {
    std::uint32_t flags;
    bool keyed;    // takes exactly kKeyBytes
    bool context;  // takes a context string
};
constexpr Mode kModes[] = {
    {0, false, false},
    {engines::kBLAKE3KeyedHash, true, false},
    {engines::kBLAKE3DeriveKeyMaterial, false, true},
};
constexpr std::size_t kKeyBytes = 32;
constexpr std::uint32_t kDefaultBits = 256;

// Streams are read in pieces of this many bytes, whole subtrees of the
// tree, by each thread in turn.
constexpr std::size_t kStreamPiece = blake3::kSharedPiece;

blake3::Ways Ways() noexcept {
    return {engines::blake3.Run(), engines::blake3Chunks.Run(), engines::blake3Parents.Run()};
}

std::string Ordinal(TBLAKE3Mode mode) { return std::to_string(static_cast<std::int32_t>(mode)); }

// A checked request: the tree started with the mode's key words and flags,
// and the output length.
struct Request {
    TBLAKE3Mode mode;
    std::uint32_t hashBits;
    blake3::Tree tree;
};

Request Prepare(TBLAKE3Mode mode, std::uint32_t hashBits, std::string_view key, const char* entryPoint) {
    const auto index = static_cast<std::size_t>(mode);
    if (index >= std::size(kModes)) {
        throw Exception(std::string(entryPoint) + ": Unknown mode (" + Ordinal(mode) + ").");
    }
    const Mode& row = kModes[index];
    if (hashBits % 8 != 0) throw Exception(std::string(entryPoint) + ": HashBits must be divisible by 8.");
    if (row.keyed && key.size() != kKeyBytes) {
        throw Exception(std::string(entryPoint) + ": Key must be 32 bytes.");
    }
    if (!row.keyed && !row.context && !key.empty()) {
        throw Exception(std::string(entryPoint) + ": The plain hash takes no key.");
    }
    Request request{mode, hashBits == 0 ? kDefaultBits : hashBits, {}};
    std::uint32_t words[8];
    std::copy(std::begin(engines::kBLAKE3IV), std::end(engines::kBLAKE3IV), words);
    if (row.keyed) {
        for (std::size_t i = 0; i < 8; ++i) words[i] = LoadWord<std::uint32_t, ByteOrder::Little>(key.data() + 4 * i);
    } else if (row.context) {
        // The context string hashed on its own gives the key of the material.
        blake3::Tree context;
        context.Start(words, engines::kBLAKE3DeriveKeyContext);
        const blake3::Ways ways = Ways();
        context.Update(reinterpret_cast<const std::uint8_t*>(key.data()), key.size(), ways);
        std::uint8_t derived[kKeyBytes];
        context.Finish(ways).Squeeze(ways.compress, derived, sizeof derived);
        for (std::size_t i = 0; i < 8; ++i) words[i] = LoadWord<std::uint32_t, ByteOrder::Little>(derived + 4 * i);
    }
    request.tree.Start(words, row.flags);
    return request;
}

TBLAKE3Hash Output(const Request& request, const blake3::Node& root, engines::CompressBLAKE3 compress) {
    TBLAKE3Hash hash;
    hash.Mode = request.mode;
    hash.HashBits = request.hashBits;
    hash.Data = bytes::Allocate(request.hashBits / 8);
    root.Squeeze(compress, hash.Data.data(), hash.Data.size());
    return hash;
}

}  // namespace

struct TBLAKE3ContextRecord {
    Request request;
};

void TBLAKE3ContextDeleter::operator()(TBLAKE3ContextRecord* record) const noexcept { delete record; }

std::string BLAKE3ToStr(const TBLAKE3Hash& Hash) { return bytes::ToStr(Hash); }

TBLAKE3Hash StrToBLAKE3(TBLAKE3Mode Mode, const std::string& Str) {
    if (static_cast<std::size_t>(Mode) >= std::size(kModes)) {
        throw Exception("StrToBLAKE3: Unknown mode (" + Ordinal(Mode) + ").");
    }
    return bytes::Parse(&TBLAKE3Hash::Mode, Mode, Str, bytes::TextDigits(Str, Str.size() / 2 + 1));
}

bool TryStrToBLAKE3(TBLAKE3Mode Mode, const std::string& Str, TBLAKE3Hash& Hash) {
    return bytes::TryParse([&] { return StrToBLAKE3(Mode, Str); }, Hash);
}

TBLAKE3Hash StrToBLAKE3Def(TBLAKE3Mode Mode, const std::string& Str, const TBLAKE3Hash& Default) {
    return bytes::ParseOr([&] { return StrToBLAKE3(Mode, Str); }, Default);
}

int CompareBLAKE3(const TBLAKE3Hash& A, const TBLAKE3Hash& B) { return bytes::Compare(A, B); }

bool SameBLAKE3(const TBLAKE3Hash& A, const TBLAKE3Hash& B) { return bytes::Same(&TBLAKE3Hash::Mode, A, B); }

TBLAKE3Hash BinaryCorrectBLAKE3(const TBLAKE3Hash& Hash) { return Hash; }

TBLAKE3Hash MemoryBLAKE3(TBLAKE3Mode Mode, const void* Buffer, std::size_t Size, std::uint32_t HashBits,
                         std::string_view Key, unsigned Threads) {
    Request request = Prepare(Mode, HashBits, Key, "MemoryBLAKE3");
    return bytes::OutOfMemoryAsError([&] {
        const blake3::Ways ways = Ways();
        request.tree.Update(static_cast<const std::uint8_t*>(Buffer), Size, Threads, ways);
        return Output(request, request.tree.Finish(ways), ways.compress);
    });
}

TBLAKE3Hash StringBLAKE3(TBLAKE3Mode Mode, const std::string& Str, std::uint32_t HashBits, std::string_view Key) {
    return MemoryBLAKE3(Mode, Str.data(), Str.size(), HashBits, Key);
}

TBLAKE3Hash WideStringBLAKE3(TBLAKE3Mode Mode, const std::u16string& Str, std::uint32_t HashBits,
                             std::string_view Key) {
    return core::WithUtf16LeBytes(Str, [&](const void* bytes, std::size_t size) {
        return MemoryBLAKE3(Mode, bytes, size, HashBits, Key);
    });
}

TBLAKE3Hash AnsiStringBLAKE3(TBLAKE3Mode Mode, const std::string& Str, std::uint32_t HashBits,
                             std::string_view Key) {
    return StringBLAKE3(Mode, Str, HashBits, Key);
}

TBLAKE3Hash StreamBLAKE3(TBLAKE3Mode Mode, TStream* Stream, std::uint32_t HashBits, std::int64_t Count,
                         std::string_view Key, unsigned Threads) {
    TStream& stream = RequireStream(Stream, "StreamBLAKE3");
    // Every argument is checked before the stream is touched.
    Request request = Prepare(Mode, HashBits, Key, "StreamBLAKE3");
    return bytes::OutOfMemoryAsError([&] {
        const blake3::Ways ways = Ways();
        return Output(request, request.tree.Read(stream, Count, kStreamPiece, Threads, ways), ways.compress);
    });
}

TBLAKE3Hash FileBLAKE3(TBLAKE3Mode Mode, const std::string& FileName, std::uint32_t HashBits, std::string_view Key,
                       unsigned Threads) {
    Request request = Prepare(Mode, HashBits, Key, "FileBLAKE3");
    return bytes::OutOfMemoryAsError([&] {
        TFileStream stream(FileName);
        const blake3::Ways ways = Ways();
        return Output(request, request.tree.Read(stream, -1, kStreamPiece, Threads, ways), ways.compress);
    });
}

TBLAKE3Context InitBLAKE3(TBLAKE3Mode Mode, std::uint32_t HashBits, std::string_view Key) {
    Request request = Prepare(Mode, HashBits, Key, "InitBLAKE3");
    TBLAKE3Context context(new (std::nothrow) TBLAKE3ContextRecord{request});
    if (!context) throw EOutOfMemory();
    return context;
}

TBLAKE3Context CopyBLAKE3(const TBLAKE3Context& Context) {
    try {
        return TBLAKE3Context(new TBLAKE3ContextRecord(*Context));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

void UpdateBLAKE3(TBLAKE3Context& Context, const void* Buffer, std::size_t Size) {
    Context->request.tree.Update(static_cast<const std::uint8_t*>(Buffer), Size, Ways());
}

TBLAKE3Hash FinalBLAKE3(TBLAKE3Context& Context, const void* Buffer, std::size_t Size) {
    UpdateBLAKE3(Context, Buffer, Size);
    return FinalBLAKE3(Context);
}

TBLAKE3Hash FinalBLAKE3(TBLAKE3Context& Context) {
    const blake3::Ways ways = Ways();
    TBLAKE3Hash result = Output(Context->request, Context->request.tree.Finish(ways), ways.compress);
    Context.reset();
    return result;
}

TBLAKE3Hash BLAKE3_Hash(TBLAKE3Mode Mode, const void* Buffer, std::size_t Size, std::uint32_t HashBits,
                        std::string_view Key) {
    return MemoryBLAKE3(Mode, Buffer, Size, HashBits, Key);
}

}  // namespace digest
