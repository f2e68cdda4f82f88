// Descriptors of SM3 and the checksums in the shape of support/units.h, for
// the harness of support/digest_harness.h. They stand apart from units.h
// until the catalogue has rows for them: their facts are given here.
//
// SM3 offers what units.h's word units offer (kInitial, Compare, Buffer,
// LastBuffer among them). A checksum's Hex is its unit's text as its tool
// prints it ("930766865 9"), and its Blockwise goes through Init, Update with
// the bytes before the cut and Final with the rest, since a checksum has no
// block entry points.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "digest/checksums.h"
#include "digest/engines/registry.h"
#include "digest/sm3.h"
#include "support/units.h"

namespace testing_support::units {

// SM3's descriptor, in the shape of units.h's word units, but not built on Facts: it has no
// catalogue row, so its block size and OpenSSL name are given here. kDigest, kVariable and
// kDigestBytes are absent.
struct SM3 {
    static constexpr const char* kLabel = "SM3";
    static constexpr const char* kOpenSsl = "SM3";
    // Bytes per SM3 block. Blockwise rounds both the cut and the message length down to multiples
    // of this.
    static constexpr std::size_t kBlock = 64;
    // Bytes per stream read (1 MiB).
    static constexpr std::size_t kPiece = 1048576;
    // The stream entry point's name, as its errors give it.
    static constexpr const char* kStreamEntry = "StreamSM3";
    using Hash = digest::TSM3Hash;
    using Context = digest::TSM3Context;
    static digest::engines::FamilyControl& Family() { return digest::engines::sm3; }
    // Lower-cases SM3ToStr's text, so that it compares with other lower-case digest text.
    static std::string Hex(const Hash& h) { return LowerHex(digest::SM3ToStr(h)); }
    static Hash Memory(const void* p, std::size_t n) { return digest::MemorySM3(p, n); }
    static Hash HashOf(const void* p, std::size_t n) { return digest::SM3_Hash(p, n); }
    static Hash String(const std::string& s) { return digest::StringSM3(s); }
    static Hash AnsiString(const std::string& s) { return digest::AnsiStringSM3(s); }
    static Hash WideString(const std::u16string& s) { return digest::WideStringSM3(s); }
    static Hash Stream(digest::TStream* s, std::int64_t count) { return digest::StreamSM3(s, count); }
    static Hash File(const std::string& name) { return digest::FileSM3(name); }
    // A reference to the library's initial record, not a copy. Blockwise copies it into a local
    // hash before buffering.
    static constexpr const Hash& kInitial = digest::InitialSM3State;
    static std::string ToStr(const Hash& h) { return digest::SM3ToStr(h); }
    // A failed TryParse leaves `out` as it was; it does not empty it.
    static constexpr bool kTryEmptiesOnFailure = false;
    static bool TryParse(const std::string& t, Hash& out) { return digest::TryStrToSM3(t, out); }
    static Hash ParseDef(const std::string& t, const Hash& f) { return digest::StrToSM3Def(t, f); }
    static bool Same(const Hash& a, const Hash& b) { return digest::SameSM3(a, b); }
    static int Compare(const Hash& a, const Hash& b) { return digest::CompareSM3(a, b); }
    static void Buffer(Hash& h, const void* p, std::size_t n) { digest::BufferSM3(h, p, n); }
    static Hash LastBuffer(const Hash& h, const void* p, std::size_t n, std::uint64_t bits) {
        return digest::LastBufferSM3(h, p, n, bits);
    }
    // Splits the whole blocks into two BufferSM3 calls at `cut`, rounded down to a block boundary,
    // then hands the tail to LastBufferSM3. For example, n = 150 and cut = 100 give whole = 128
    // and first = 64. Bytes 0–63 go through the first call, 64–127 through the second, and the
    // last 22 bytes go with a length of 1200 bits. A cut of 0 or below 64 leaves the first call
    // with no bytes.
    static Hash Blockwise(const void* p, std::size_t n, std::size_t cut) {
        const auto* bytes = static_cast<const std::uint8_t*>(p);
        // Clamping `cut` to n keeps `first` at or below `whole`, so `whole - first` cannot wrap.
        const std::size_t whole = n / kBlock * kBlock, first = std::min(cut, n) / kBlock * kBlock;
        Hash hash = digest::InitialSM3State;
        digest::BufferSM3(hash, bytes, first);
        digest::BufferSM3(hash, bytes + first, whole - first);
        // The bit length is the whole message's, not the tail's. Widening n before multiplying
        // keeps the product in 64 bits where size_t is narrower.
        return digest::LastBufferSM3(hash, bytes + whole, n - whole, std::uint64_t{n} * 8);
    }
    static Context Init() { return digest::InitSM3(); }
    static void Update(Context& c, const void* p, std::size_t n) { digest::UpdateSM3(c, p, n); }
    static Hash Final(Context& c) { return digest::FinalSM3(c); }
    static Hash FinalWith(Context& c, const void* p, std::size_t n) { return digest::FinalSM3(c, p, n); }
};

// Builds a checksum descriptor named N over the engine family FAMILY. It has no kBlock, kOpenSsl,
// kInitial, kTryEmptiesOnFailure, Buffer or LastBuffer, and it adds Parse, the unit's plain parse
// form. Hex is the unit's ToStr text unchanged, and reads are 256 KiB. Blockwise clamps `cut` to
// n, updates a fresh context with the first `cut` bytes and finishes it with the rest. With n = 10
// and cut = 15, Update takes all 10 bytes and Final takes none.
#define TESTING_CHECKSUM_UNIT(N, FAMILY)                                                                     \
    struct N {                                                                                               \
        static constexpr const char* kLabel = #N;                                                            \
        static constexpr std::size_t kPiece = 256 * 1024;                                                    \
        static constexpr const char* kStreamEntry = "Stream" #N;                                             \
        using Hash = digest::T##N##Hash;                                                                     \
        using Context = digest::T##N##Context;                                                               \
        static digest::engines::FamilyControl& Family() { return digest::engines::FAMILY; }                  \
        static std::string Hex(const Hash& h) { return digest::N##ToStr(h); }                                \
        static Hash Memory(const void* p, std::size_t n) { return digest::Memory##N(p, n); }                 \
        static Hash HashOf(const void* p, std::size_t n) { return digest::N##_Hash(p, n); }                  \
        static Hash String(const std::string& s) { return digest::String##N(s); }                            \
        static Hash AnsiString(const std::string& s) { return digest::AnsiString##N(s); }                    \
        static Hash WideString(const std::u16string& s) { return digest::WideString##N(s); }                 \
        static Hash Stream(digest::TStream* s, std::int64_t count) { return digest::Stream##N(s, count); }   \
        static Hash File(const std::string& name) { return digest::File##N(name); }                          \
        static std::string ToStr(const Hash& h) { return digest::N##ToStr(h); }                              \
        static Hash Parse(const std::string& t) { return digest::StrTo##N(t); }                              \
        static bool TryParse(const std::string& t, Hash& out) { return digest::TryStrTo##N(t, out); }       \
        static Hash ParseDef(const std::string& t, const Hash& f) { return digest::StrTo##N##Def(t, f); }    \
        static bool Same(const Hash& a, const Hash& b) { return digest::Same##N(a, b); }                     \
        static int Compare(const Hash& a, const Hash& b) { return digest::Compare##N(a, b); }                \
        static Hash Blockwise(const void* p, std::size_t n, std::size_t cut) {                               \
            const auto* bytes = static_cast<const std::uint8_t*>(p);                                         \
            cut = std::min(cut, n);                                                                          \
            Context context = digest::Init##N();                                                             \
            digest::Update##N(context, bytes, cut);                                                          \
            return digest::Final##N(context, bytes + cut, n - cut);                                          \
        }                                                                                                    \
        static Context Init() { return digest::Init##N(); }                                                  \
        static void Update(Context& c, const void* p, std::size_t n) { digest::Update##N(c, p, n); }         \
        static Hash Final(Context& c) { return digest::Final##N(c); }                                        \
        static Hash FinalWith(Context& c, const void* p, std::size_t n) { return digest::Final##N(c, p, n); } \
    }

// Token pasting names every entry point after N: this one uses digest::TCRCHash, digest::StreamCRC
// and so on, with the crcPosix engine family.
TESTING_CHECKSUM_UNIT(CRC, crcPosix);
TESTING_CHECKSUM_UNIT(CRC32B, crc32b);
TESTING_CHECKSUM_UNIT(CRC32C, crc32c);
TESTING_CHECKSUM_UNIT(SysV, sysv);
// Checksums below lists these five in the order they are declared here.
TESTING_CHECKSUM_UNIT(BSD, bsd);
#undef TESTING_CHECKSUM_UNIT

using Checksums = List<CRC, CRC32B, CRC32C, SysV, BSD>;

}  // namespace testing_support::units
