// The checksum units: one row each, which names its engine family and says
// how the running state starts, how it is finished and how the result is
// shown; the entry points are written once over a row. The CRCs' polynomials
// and bit orders are the engines' (engines/crc_models.h): each CRC family
// computes the register of one of them.
#include "digest/checksums.h"
#include "digest/checksum_states.h"

#include <cstdio>
#include <string>

#include "digest/bits.h"
#include "digest/core/buffers.h"
#include "digest/core/hex.h"
#include "digest/core/stream_loop.h"
#include "digest/core/wide_string.h"
#include "digest/core/word_digest.h"
#include "digest/engines/registry.h"
#include "digest/errors.h"

namespace digest {

namespace {

using checksum::State;
using Engines = engines::Family<engines::Checksum32>;

// Streams and files are read in pieces of 256 KiB, which stay in the
// processor's second-level cache between the read and the checksum.
constexpr std::size_t kPieceSize = 256 * 1024;

// A CRC: its register's start, the final exclusive or, whether the byte
// count follows the bytes, and whether it is shown as eight hexadecimal
// digits alone rather than in decimal with the count.
struct CrcRow {
    // The name appears in ParseDecimal's error text, for example "\"x\" is not a valid CRC
    // checksum". The family is the engine family whose Run() gives the function that advances the
    // register over bytes.
    const char* name;
    Engines& family;
    // initial is the register before any byte. finalXor is applied in Finish, after the optional
    // count bytes have been fed.
    std::uint32_t initial, finalXor;
    bool lengthSuffix, hex;
};

// A sum: the block size of its count, whether its 32-bit sum is folded to
// 16 bits, and whether it is shown in five digits with the count
// right-aligned in five places rather than in plain decimal.
struct SumRow {
    const char* name;
    Engines& family;
    // The divisor of the byte count in Finish, rounded up: 512 for SysV and 1024 for BSD.
    std::uint64_t blockSize;
    bool folded, padded;
};

// kCRC alone starts from 0 and feeds its length after the bytes. kCRC32C alone prints hexadecimal
// and hides its count.
constexpr CrcRow kCRC{"CRC", engines::crcPosix, 0, 0xFFFFFFFFu, true, false};
constexpr CrcRow kCRC32B{"CRC32B", engines::crc32b, 0xFFFFFFFFu, 0xFFFFFFFFu, false, false};
constexpr CrcRow kCRC32C{"CRC32C", engines::crc32c, 0xFFFFFFFFu, 0xFFFFFFFFu, false, true};
constexpr SumRow kSysV{"SysV", engines::sysv, 512, true, false};
constexpr SumRow kBSD{"BSD", engines::bsd, 1024, false, true};

// A sum always starts from 0. For a CRC the register starts from its row's initial value.
std::uint32_t Start(const CrcRow& row) { return row.initial; }
std::uint32_t Start(const SumRow&) { return 0; }

void Feed(Engines& family, State& state, const void* data, std::size_t size) {
    // An empty piece changes neither the register nor the count. Length counts bytes for sums as
    // well as CRCs, since Finish turns it into blocks.
    if (size == 0) return;
    state.Value = family.Run()(state.Value, static_cast<const std::uint8_t*>(data), size);
    state.Length += size;
}

// The state is taken by value, so feeding the count bytes leaves the caller's state as it was. An
// incremental context can therefore be finished more than once.
TCRC32Hash Finish(const CrcRow& row, State state) {
    if (row.lengthSuffix) {
        std::uint8_t count[8];
        std::size_t used = 0;
        // The count is stored least significant byte first, in as few bytes as it needs. A length
        // of 9 gives {09}, used 1. A length of 0x1234 gives {34, 12}. A length of 0 adds none.
        for (std::uint64_t rest = state.Length; rest != 0; rest >>= 8) count[used++] = static_cast<std::uint8_t>(rest);
        state.Value = row.family.Run()(state.Value, count, used);
    }
    // The Length returned is the message's byte count, not counting the suffix, because the suffix
    // bypasses Feed.
    return {state.Value ^ row.finalXor, state.Length};
}

TSumHash Finish(const SumRow& row, const State& state) {
    std::uint32_t value = state.Value;
    if (row.folded) {
        // The 32-bit sum is folded twice, so the carry of the first fold is folded back in. For
        // example, 0x0001FFFF gives halves 0xFFFF + 1 = 0x10000, then value 0 + 1 = 1.
        const std::uint32_t halves = (value & 0xFFFF) + (value >> 16);
        value = (halves & 0xFFFF) + (halves >> 16);
    }
    // The block count is rounded up. 513 bytes at 512 per block gives 1 + 1 = 2 blocks, and 0
    // bytes gives 0.
    return {static_cast<std::uint16_t>(value), state.Length / row.blockSize + (state.Length % row.blockSize != 0)};
}

std::string Text(const CrcRow& row, const TCRC32Hash& hash) {
    if (row.hex) {
        std::uint8_t bytes[4];
        // The value is stored big-endian, so the eight digits read most significant first.
        StoreWord<std::uint32_t, ByteOrder::Big>(bytes, hash.Value);
        return BytesToHex(bytes, 4);
    }
    return std::to_string(hash.Value) + " " + std::to_string(hash.Length);
}

std::string Text(const SumRow& row, const TSumHash& hash) {
    if (row.padded) {
        char text[32];
        // "%05u %5llu" turns value 477 and 1 block into "00477     1". At most 5 + 1 + 20
        // characters are written, so 32 bytes suffice.
        std::snprintf(text, sizeof text, "%05u %5llu", static_cast<unsigned>(hash.Value),
                      static_cast<unsigned long long>(hash.Blocks));
        return text;
    }
    return std::to_string(hash.Value) + " " + std::to_string(hash.Blocks);
}

// A run of decimal digits from `at`, at most `limit`, or false.
bool Digits(const std::string& text, std::size_t& at, std::uint64_t limit, std::uint64_t& out) {
    const std::size_t start = at;
    std::uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const unsigned digit = static_cast<unsigned>(text[at] - '0');
        // This test rejects value * 10 + digit > limit without overflowing. With limit 65535, 6553
        // followed by 5 passes (6553 ≤ 65530 / 10), but 6553 followed by 6 fails (6553 > 6552).
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
    }
    out = value;
    // The result is false when no digit was read. out is set even then.
    return at > start;
}

// The value and the count in decimal, separated by one or more spaces, and
// nothing else.
void ParseDecimal(const char* name, const std::string& text, std::uint64_t valueLimit, std::uint64_t& value,
                  std::uint64_t& count) {
    std::size_t at = 0;
    bool parsed = Digits(text, at, valueLimit, value);
    // spaces marks the end of the first number. Requiring at > spaces then demands at least one
    // space between the two numbers.
    const std::size_t spaces = at;
    while (parsed && at < text.size() && text[at] == ' ') ++at;
    // Leading spaces, trailing text, or a missing count all fail. "930766865 9" and BSD's "53615
    // 1" both parse. The count may use the full 64 bits.
    parsed = parsed && at > spaces && Digits(text, at, ~std::uint64_t{0}, count) && at == text.size();
    if (!parsed) throw EConvertError("\"" + text + "\" is not a valid " + std::string(name) + " checksum");
}

TCRC32Hash Parse(const CrcRow& row, const std::string& text) {
    if (row.hex) {
        std::uint8_t bytes[4];
        ParseHexGroups(text, 8, 8, 8, bytes);
        // A hexadecimal text carries no count, so the Length comes back as 0, which matches what
        // Text hides.
        return {LoadWord<std::uint32_t, ByteOrder::Big>(bytes), 0};
    }
    std::uint64_t value = 0, count = 0;
    ParseDecimal(row.name, text, 0xFFFFFFFFu, value, count);
    return {static_cast<std::uint32_t>(value), count};
}

TSumHash Parse(const SumRow& row, const std::string& text) {
    std::uint64_t value = 0, count = 0;
    // A sum's value must fit in 16 bits, so 65536 is rejected.
    ParseDecimal(row.name, text, 0xFFFF, value, count);
    return {static_cast<std::uint16_t>(value), count};
}

// The count a record shows, if it shows one.
std::uint64_t ShownCount(const CrcRow& row, const TCRC32Hash& hash) { return row.hex ? 0 : hash.Length; }
std::uint64_t ShownCount(const SumRow&, const TSumHash& hash) { return hash.Blocks; }

// The entry points over a row.
template <const auto& Row>
struct Unit {
    using Hash = decltype(Finish(Row, State{}));

    // Every run starts with a count of 0 and the row's starting register.
    static State Initial() { return {Start(Row), 0}; }

    static Hash Memory(const void* data, std::size_t size) {
        State state = Initial();
        Feed(Row.family, state, data, size);
        return Finish(Row, state);
    }

    static Hash Stream(TStream& stream, std::int64_t count) {
        State state = Initial();
        // ReadPieces calls the first function for each whole piece and the second once for the
        // remainder, and it returns the second's result.
        return core::ReadPieces(
            stream, count, kPieceSize, [&](const std::uint8_t* piece) { Feed(Row.family, state, piece, kPieceSize); },
            [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t) {
                Feed(Row.family, state, bytes, size);
                return Finish(Row, state);
            });
    }

    static Hash File(const std::string& fileName) {
        TFileStream stream(fileName);
        return Stream(stream, -1);
    }

    static std::unique_ptr<State> Init() {
        // The record is allocated first and then assigned its starting state.
        std::unique_ptr<State> context = core::AllocateRecord<State>();
        *context = Initial();
        return context;
    }

    static Hash Final(std::unique_ptr<State>& context) {
        const Hash result = Finish(Row, *context);
        // The context is released after finishing, so a new Init is needed before more updates.
        context.reset();
        return result;
    }

    // -1 when a is the greater, by its value, then its count.
    static int Compare(const Hash& a, const Hash& b) {
        // Values are ordered from the greater down. Counts decide only ties.
        if (a.Value != b.Value) return a.Value > b.Value ? -1 : 1;
        // CRC32C's shown count is 0, so two CRC32C records with equal values compare equal
        // whatever their lengths.
        const std::uint64_t x = ShownCount(Row, a), y = ShownCount(Row, b);
        return x == y ? 0 : x > y ? -1 : 1;
    }
};

}  // namespace

// This macro defines one unit's whole family of entry points over a row. StrTo throws
// EConvertError on bad text, while TryStrTo and StrToDef report the failure or fall back instead.
// The Final overload that takes a buffer feeds it before finishing.
#define DIGEST_DEFINE_CHECKSUM_UNIT(N, Row)                                                          \
    std::string N##ToStr(const T##N##Hash& Hash) { return Text(Row, Hash); }                        \
    T##N##Hash StrTo##N(const std::string& Str) { return Parse(Row, Str); }                         \
    bool TryStrTo##N(const std::string& Str, T##N##Hash& Hash) {                                    \
        return words::TryParse([&] { return Parse(Row, Str); }, Hash);                              \
    }                                                                                               \
    T##N##Hash StrTo##N##Def(const std::string& Str, const T##N##Hash& Default) {                   \
        return words::ParseOr([&] { return Parse(Row, Str); }, Default);                            \
    }                                                                                               \
    int Compare##N(const T##N##Hash& A, const T##N##Hash& B) { return Unit<Row>::Compare(A, B); }  \
    bool Same##N(const T##N##Hash& A, const T##N##Hash& B) { return Unit<Row>::Compare(A, B) == 0; } \
    T##N##Hash Memory##N(const void* Buffer, std::size_t Size) { return Unit<Row>::Memory(Buffer, Size); } \
    T##N##Hash String##N(const std::string& Str) { return Memory##N(Str.data(), Str.size()); }      \
    T##N##Hash WideString##N(const std::u16string& Str) { return core::WithUtf16LeBytes(Str, Memory##N); } \
    T##N##Hash AnsiString##N(const std::string& Str) { return String##N(Str); }                     \
    T##N##Hash Stream##N(TStream* Stream, std::int64_t Count) {                                     \
        return Unit<Row>::Stream(RequireStream(Stream, "Stream" #N), Count);                        \
    }                                                                                               \
    T##N##Hash File##N(const std::string& FileName) { return Unit<Row>::File(FileName); }           \
    T##N##Context Init##N() { return Unit<Row>::Init(); }                                           \
    void Update##N(T##N##Context& Context, const void* Buffer, std::size_t Size) {                  \
        Feed(Row.family, *Context, Buffer, Size);                                                   \
    }                                                                                               \
    T##N##Hash Final##N(T##N##Context& Context, const void* Buffer, std::size_t Size) {             \
        Feed(Row.family, *Context, Buffer, Size);                                                   \
        return Unit<Row>::Final(Context);                                                           \
    }                                                                                               \
    T##N##Hash Final##N(T##N##Context& Context) { return Unit<Row>::Final(Context); }               \
    T##N##Hash N##_Hash(const void* Buffer, std::size_t Size) { return Memory##N(Buffer, Size); }

DIGEST_DEFINE_CHECKSUM_UNIT(CRC, kCRC)
DIGEST_DEFINE_CHECKSUM_UNIT(CRC32B, kCRC32B)
DIGEST_DEFINE_CHECKSUM_UNIT(CRC32C, kCRC32C)
DIGEST_DEFINE_CHECKSUM_UNIT(SysV, kSysV)
DIGEST_DEFINE_CHECKSUM_UNIT(BSD, kBSD)

#undef DIGEST_DEFINE_CHECKSUM_UNIT

namespace {

// Calls f(row) with the row of a kind.
template <class F>
decltype(auto) WithRow(TChecksumKind kind, F&& f) {
    // CRC32C, and any ordinal outside the enumeration, falls through to kCRC32C, so a row is
    // always found. f must give one type for both CrcRow and SumRow, because the deduced return
    // types have to agree.
    switch (kind) {
        case TChecksumKind::BSD: return f(kBSD);
        case TChecksumKind::SysV: return f(kSysV);
        case TChecksumKind::CRC: return f(kCRC);
        case TChecksumKind::CRC32B: return f(kCRC32B);
        case TChecksumKind::CRC32C: break;
    }
    return f(kCRC32C);
}

TChecksumValue Value(TChecksumKind kind, const CrcRow& row, const State& state) {
    const TCRC32Hash hash = Finish(row, state);
    // For a CRC, Count is the byte count. For a sum, the next overload stores blocks instead.
    return {kind, hash.Value, hash.Length};
}

TChecksumValue Value(TChecksumKind kind, const SumRow& row, const State& state) {
    const TSumHash hash = Finish(row, state);
    return {kind, hash.Value, hash.Blocks};
}

std::string ValueText(const CrcRow& row, const TChecksumValue& value) {
    return Text(row, TCRC32Hash{value.Value, value.Count});
}

std::string ValueText(const SumRow& row, const TChecksumValue& value) {
    // The narrowing to 16 bits keeps every value that a sum's Finish produces.
    return Text(row, TSumHash{static_cast<std::uint16_t>(value.Value), value.Count});
}

}  // namespace

std::string ChecksumToStr(const TChecksumValue& Value) {
    // Any ordinal beyond CRC32C's is rejected here, before WithRow would quietly take it as
    // CRC32C. The checksum:: functions below do no such check.
    if (static_cast<std::uint32_t>(Value.Kind) > static_cast<std::uint32_t>(TChecksumKind::CRC32C)) {
        throw Exception("ChecksumToStr: Unknown checksum (" + std::to_string(static_cast<std::uint32_t>(Value.Kind)) +
                        ").");
    }
    return WithRow(Value.Kind, [&](const auto& row) { return ValueText(row, Value); });
}

namespace checksum {

State Start(TChecksumKind kind) {
    // Each call is qualified with digest::, because inside this namespace the unqualified names
    // would find checksum::Start and checksum::Feed rather than the row overloads. These use the
    // same rows as the units, so a set's checksum equals the unit's.
    return WithRow(kind, [](const auto& row) { return State{digest::Start(row), 0}; });
}

void Feed(TChecksumKind kind, State& state, const void* data, std::size_t size) {
    WithRow(kind, [&](const auto& row) { digest::Feed(row.family, state, data, size); });
}

TChecksumValue Finish(TChecksumKind kind, const State& state) {
    // The state is finished through the row overloads of Value, which report bytes for a CRC and
    // blocks for a sum.
    return WithRow(kind, [&](const auto& row) { return Value(kind, row, state); });
}

}  // namespace checksum

}  // namespace digest
