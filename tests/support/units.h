// One descriptor per digest of the suite (MD5, SHA-1, the six SHA-2 sizes,
// the eleven Keccak/SHA-3/SHAKE variants): its catalogue row, its name in the
// suite and its unit's entry points in one shape. The typed test suites, the
// fuzz targets and the benchmarks all run over these, so a digest added here
// is tested, fuzzed and measured everywhere.
//
// A descriptor D offers:
//   kDigest              its row of digest/catalogue.h, where the facts below come from
//   kLabel               its name in the suite's tests and vector files ("MD5",
//                        "SHA256", "SHA512_224", "Keccak_b", "SHA3_256", ...)
//   kOpenSsl             OpenSSL's name for it, or nullptr where OpenSSL 3.0 has none
//   kBlock, kPiece       bytes per block (the rate of a sponge) and per stream read
//   kStreamEntry         the name of its stream entry point, as errors give it
//   Family()             its engine family
//   Hex(hash)            lower-case digest text
//   ToStr(hash)          the unit's own (upper-case) digest text
//   TryParse(text, out), ParseDef(text, fallback)
//                        the unit's Try and Default parse forms;
//                        kTryEmptiesOnFailure says whether a failed Try
//                        empties `out` (the sponge's variable-length record)
//                        rather than leaving it as it was
//   Same(a, b)           the unit's digest comparison
//   Memory, Hash         (pointer, size)
//   String, AnsiString   (std::string)
//   WideString           (std::u16string)
//   Stream(stream, count), File(name)
//   Blockwise(p, n, cut) whole blocks through the block entry point in two
//                        calls split at `cut`, the rest through the last-block one
//   Init(), Update(c, p, n), Final(c), FinalWith(c, p, n)
// MD5 and SHA-1 also offer kInitial, Compare, Buffer and
// LastBuffer(hash, p, n, bits), their record-level entry points.
// The variable-length sponges (Keccak_b, SHAKE128, SHAKE256) take their
// output length from D::bits (256 unless a test sets it); D::kVariable says
// which they are, D::kPad is a sponge's first padding byte, D::kDigestBytes
// the output length of a fixed-length one.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "digest/catalogue.h"
#include "digest/engines/registry.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "digest/sha2.h"
#include "digest/sha3.h"

namespace testing_support::units {

inline std::string LowerHex(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The place of a unit's row in the catalogue: MD5, SHA-1, the SHA-2 sizes,
// the SHA-3 variants, each unit's in the order of its enumeration.
constexpr std::size_t IndexOf(digest::TSHA2HashSize size) { return 2 + static_cast<std::size_t>(size); }
constexpr std::size_t IndexOf(digest::TKeccakHashSize size) { return 8 + static_cast<std::size_t>(size); }

// The facts of a descriptor, read from its catalogue row (the library's, read
// when the program starts; each from the row itself, which is set before).
template <std::size_t Index>
struct Facts {
    static inline const digest::TDigestInfo& Row = digest::kDigests[Index];
    static inline const digest::TDigestInfo& kDigest = Row;
    static inline const std::size_t kBlock = Row.BlockSize;
    static inline const bool kVariable = Row.Variable();
    static inline const std::size_t kDigestBytes = Row.DigestBits / 8;
    // The original Keccak variants came to OpenSSL in 3.2; the suite's
    // reference sponge judges them instead.
    static inline const char* const kOpenSsl =
        Row.OpenSSLName.empty() || Row.Padding == 0x01 ? nullptr : Row.OpenSSLName.data();
};

// MD5 and SHA-1: a unit of one digest record, with the entry points that
// digest/core/word_unit.h declares for every such unit.
#define TESTING_WORD_UNIT(N, INDEX, FAMILY, PIECE)                                                                   \
    struct N : Facts<INDEX> {                                                                                \
        static constexpr const char* kLabel = #N;                                                            \
        static constexpr std::size_t kPiece = PIECE;                                                         \
        static constexpr const char* kStreamEntry = "Stream" #N;                                             \
        using Hash = digest::T##N##Hash;                                                                     \
        using Context = digest::T##N##Context;                                                               \
        static digest::engines::FamilyControl& Family() { return digest::engines::FAMILY; }             \
        static std::string Hex(const Hash& h) { return LowerHex(digest::N##ToStr(h)); }                      \
        static Hash Memory(const void* p, std::size_t n) { return digest::Memory##N(p, n); }                 \
        static Hash HashOf(const void* p, std::size_t n) { return digest::N##_Hash(p, n); }                  \
        static Hash String(const std::string& s) { return digest::String##N(s); }                            \
        static Hash AnsiString(const std::string& s) { return digest::AnsiString##N(s); }                    \
        static Hash WideString(const std::u16string& s) { return digest::WideString##N(s); }                 \
        static Hash Stream(digest::TStream* s, std::int64_t count) { return digest::Stream##N(s, count); }   \
        static Hash File(const std::string& name) { return digest::File##N(name); }                          \
        static constexpr const Hash& kInitial = digest::Initial##N##State;                                   \
        static std::string ToStr(const Hash& h) { return digest::N##ToStr(h); }                              \
        static constexpr bool kTryEmptiesOnFailure = false;                                                  \
        static bool TryParse(const std::string& t, Hash& out) { return digest::TryStrTo##N(t, out); }       \
        static Hash ParseDef(const std::string& t, const Hash& f) { return digest::StrTo##N##Def(t, f); }    \
        static bool Same(const Hash& a, const Hash& b) { return digest::Same##N(a, b); }                     \
        static int Compare(const Hash& a, const Hash& b) { return digest::Compare##N(a, b); }                \
        static void Buffer(Hash& h, const void* p, std::size_t n) { digest::Buffer##N(h, p, n); }            \
        static Hash LastBuffer(const Hash& h, const void* p, std::size_t n, std::uint64_t bits) {            \
            return digest::LastBuffer##N(h, p, n, bits);                                                     \
        }                                                                                                    \
        static Hash Blockwise(const void* p, std::size_t n, std::size_t cut) {                               \
            const auto* bytes = static_cast<const std::uint8_t*>(p);                                         \
            const std::size_t whole = n / kBlock * kBlock, first = std::min(cut, n) / kBlock * kBlock;       \
            Hash hash = digest::Initial##N##State;                                                           \
            digest::Buffer##N(hash, bytes, first);                                                           \
            digest::Buffer##N(hash, bytes + first, whole - first);                                           \
            return digest::LastBuffer##N(hash, bytes + whole, n - whole, std::uint64_t{n} * 8);              \
        }                                                                                                    \
        static Context Init() { return digest::Init##N(); }                                                  \
        static void Update(Context& c, const void* p, std::size_t n) { digest::Update##N(c, p, n); }         \
        static Hash Final(Context& c) { return digest::Final##N(c); }                                        \
        static Hash FinalWith(Context& c, const void* p, std::size_t n) { return digest::Final##N(c, p, n); } \
    }

TESTING_WORD_UNIT(MD5, 0, md5, 1048576);
TESTING_WORD_UNIT(SHA1, 1, sha1, 4096);
#undef TESTING_WORD_UNIT

// The names of the SHA-2 sizes in the suite and the NIST files.
constexpr const char* LabelOf(digest::TSHA2HashSize size) {
    using S = digest::TSHA2HashSize;
    switch (size) {
        case S::sha224: return "SHA224";
        case S::sha256: return "SHA256";
        case S::sha384: return "SHA384";
        case S::sha512: return "SHA512";
        case S::sha512_224: return "SHA512_224";
        case S::sha512_256: return "SHA512_256";
    }
    return "";
}

template <digest::TSHA2HashSize Size>
struct SHA2 : Facts<IndexOf(Size)> {
    using Facts<IndexOf(Size)>::kBlock;
    static constexpr digest::TSHA2HashSize kSize = Size;
    static constexpr bool kWords32 = Size == digest::TSHA2HashSize::sha224 || Size == digest::TSHA2HashSize::sha256;
    static constexpr const char* kLabel = LabelOf(Size);
    static constexpr std::size_t kPiece = 4096;
    static constexpr const char* kStreamEntry = "StreamSHA2";
    using Hash = digest::TSHA2Hash;
    using Context = digest::TSHA2Context;
    static digest::engines::FamilyControl& Family() {
        if constexpr (kWords32) return digest::engines::sha256;
        else return digest::engines::sha512;
    }
    static std::string Hex(const Hash& h) { return LowerHex(digest::SHA2ToStr(h)); }
    // Through the size-tagged forms.
    static std::string ToStr(const Hash& h) { return digest::SHA2ToStr(h); }
    static constexpr bool kTryEmptiesOnFailure = false;
    static bool TryParse(const std::string& t, Hash& out) { return digest::TryStrToSHA2(Size, t, out); }
    static Hash ParseDef(const std::string& t, const Hash& f) { return digest::StrToSHA2Def(Size, t, f); }
    static bool Same(const Hash& a, const Hash& b) { return digest::SameSHA2(a, b); }
    static Hash Memory(const void* p, std::size_t n) { return digest::MemorySHA2(Size, p, n); }
    static Hash HashOf(const void* p, std::size_t n) { return digest::SHA2_Hash(Size, p, n); }
    static Hash String(const std::string& s) { return digest::StringSHA2(Size, s); }
    static Hash AnsiString(const std::string& s) { return digest::AnsiStringSHA2(Size, s); }
    static Hash WideString(const std::u16string& s) { return digest::WideStringSHA2(Size, s); }
    static Hash Stream(digest::TStream* s, std::int64_t count) { return digest::StreamSHA2(Size, s, count); }
    static Hash File(const std::string& name) { return digest::FileSHA2(Size, name); }
    // Through the size-tagged forms; the length as two halves.
    static Hash Blockwise(const void* p, std::size_t n, std::size_t cut) {
        const auto* bytes = static_cast<const std::uint8_t*>(p);
        const std::size_t whole = n / kBlock * kBlock, first = std::min(cut, n) / kBlock * kBlock;
        Hash hash = Initial();
        digest::BufferSHA2(hash, bytes, first);
        digest::BufferSHA2(hash, bytes + first, whole - first);
        return digest::LastBufferSHA2(hash, bytes + whole, n - whole, std::uint64_t{n} * 8, std::uint64_t{0});
    }
    static Context Init() { return digest::InitSHA2(Size); }
    static void Update(Context& c, const void* p, std::size_t n) { digest::UpdateSHA2(c, p, n); }
    static Hash Final(Context& c) { return digest::FinalSHA2(c); }
    static Hash FinalWith(Context& c, const void* p, std::size_t n) { return digest::FinalSHA2(c, p, n); }

private:
    static Hash Initial() {
        using namespace digest;
        if constexpr (Size == TSHA2HashSize::sha224) return TaggedSHA2(InitialSHA2State<TSHA2Hash_224>());
        else if constexpr (Size == TSHA2HashSize::sha256) return TaggedSHA2(InitialSHA2State<TSHA2Hash_256>());
        else if constexpr (Size == TSHA2HashSize::sha384) return TaggedSHA2(InitialSHA2State<TSHA2Hash_384>());
        else if constexpr (Size == TSHA2HashSize::sha512) return TaggedSHA2(InitialSHA2State<TSHA2Hash_512>());
        else if constexpr (Size == TSHA2HashSize::sha512_224) return TaggedSHA2(InitialSHA2State<TSHA2Hash_512_224>());
        else return TaggedSHA2(InitialSHA2State<TSHA2Hash_512_256>());
    }
};

// The names of the sponge variants in the suite.
constexpr const char* LabelOf(digest::TKeccakHashSize size) {
    using V = digest::TKeccakHashSize;
    switch (size) {
        case V::Keccak224: return "Keccak224";
        case V::Keccak256: return "Keccak256";
        case V::Keccak384: return "Keccak384";
        case V::Keccak512: return "Keccak512";
        case V::Keccak_b: return "Keccak_b";
        case V::SHA3_224: return "SHA3_224";
        case V::SHA3_256: return "SHA3_256";
        case V::SHA3_384: return "SHA3_384";
        case V::SHA3_512: return "SHA3_512";
        case V::SHAKE128: return "SHAKE128";
        case V::SHAKE256: return "SHAKE256";
    }
    return "";
}

template <digest::TKeccakHashSize Size>
struct SHA3 : Facts<IndexOf(Size)> {
    using Facts<IndexOf(Size)>::kBlock;
    static constexpr digest::TKeccakHashSize kSize = Size;
    static constexpr const char* kLabel = LabelOf(Size);
    static inline const std::uint8_t kPad = digest::DigestRow(Size).Padding;
    // From the row itself: the order in which the facts are set at start-up
    // is not known.
    static inline const std::size_t kPiece =
        1048576 / digest::DigestRow(Size).BlockSize * digest::DigestRow(Size).BlockSize;
    static constexpr const char* kStreamEntry = "StreamSHA3";
    // The output length asked for; the fixed-length variants ignore it.
    static inline std::uint32_t bits = 256;
    using Hash = digest::TKeccakHash;
    using Context = digest::TSHA3Context;
    static digest::engines::FamilyControl& Family() { return digest::engines::keccak; }
    static std::string Hex(const Hash& h) { return LowerHex(digest::SHA3ToStr(h)); }
    static std::string ToStr(const Hash& h) { return digest::SHA3ToStr(h); }
    static constexpr bool kTryEmptiesOnFailure = true;
    static bool TryParse(const std::string& t, Hash& out) { return digest::TryStrToSHA3(Size, t, out); }
    static Hash ParseDef(const std::string& t, const Hash& f) { return digest::StrToSHA3Def(Size, t, f); }
    static bool Same(const Hash& a, const Hash& b) { return digest::SameSHA3(a, b); }
    static Hash Memory(const void* p, std::size_t n) { return digest::MemorySHA3(Size, p, n, bits); }
    static Hash HashOf(const void* p, std::size_t n) { return digest::SHA3_Hash(Size, p, n, bits); }
    static Hash String(const std::string& s) { return digest::StringSHA3(Size, s, bits); }
    static Hash AnsiString(const std::string& s) { return digest::AnsiStringSHA3(Size, s, bits); }
    static Hash WideString(const std::u16string& s) { return digest::WideStringSHA3(Size, s, bits); }
    static Hash Stream(digest::TStream* s, std::int64_t count) { return digest::StreamSHA3(Size, s, bits, count); }
    static Hash File(const std::string& name) { return digest::FileSHA3(Size, name, bits); }
    static Hash Blockwise(const void* p, std::size_t n, std::size_t cut) {
        const auto* bytes = static_cast<const std::uint8_t*>(p);
        const std::size_t whole = n / kBlock * kBlock, first = std::min(cut, n) / kBlock * kBlock;
        digest::TKeccakState state = digest::InitialSHA3State(Size, bits);
        digest::BufferSHA3(state, bytes, first);
        digest::BufferSHA3(state, bytes + first, whole - first);
        return digest::LastBufferSHA3(state, bytes + whole, n - whole);
    }
    static Context Init() { return digest::InitSHA3(Size, bits); }
    static void Update(Context& c, const void* p, std::size_t n) { digest::UpdateSHA3(c, p, n); }
    static Hash Final(Context& c) { return digest::FinalSHA3(c); }
    static Hash FinalWith(Context& c, const void* p, std::size_t n) { return digest::FinalSHA3(c, p, n); }
};

template <class... D>
struct List {
    // Calls f.template operator()<D>() for every descriptor, in order.
    template <class F>
    static void ForEach(F&& f) {
        (f.template operator()<D>(), ...);
    }
    static constexpr std::size_t kCount = sizeof...(D);
};

using S2 = digest::TSHA2HashSize;
using S3 = digest::TKeccakHashSize;

// The SHA-2 sizes and the sponge variants in the order of their enumerations.
using SHA2Sizes = List<SHA2<S2::sha224>, SHA2<S2::sha256>, SHA2<S2::sha384>, SHA2<S2::sha512>,
                       SHA2<S2::sha512_224>, SHA2<S2::sha512_256>>;
using SHA3Variants = List<SHA3<S3::Keccak224>, SHA3<S3::Keccak256>, SHA3<S3::Keccak384>, SHA3<S3::Keccak512>,
                          SHA3<S3::Keccak_b>, SHA3<S3::SHA3_224>, SHA3<S3::SHA3_256>, SHA3<S3::SHA3_384>,
                          SHA3<S3::SHA3_512>, SHA3<S3::SHAKE128>, SHA3<S3::SHAKE256>>;

// All nineteen, in the order of multidigest's report.
using All = List<MD5, SHA1, SHA2<S2::sha224>, SHA2<S2::sha256>, SHA2<S2::sha384>, SHA2<S2::sha512>,
                 SHA2<S2::sha512_224>, SHA2<S2::sha512_256>, SHA3<S3::Keccak224>, SHA3<S3::Keccak256>,
                 SHA3<S3::Keccak384>, SHA3<S3::Keccak512>, SHA3<S3::Keccak_b>, SHA3<S3::SHA3_224>,
                 SHA3<S3::SHA3_256>, SHA3<S3::SHA3_384>, SHA3<S3::SHA3_512>, SHA3<S3::SHAKE128>,
                 SHA3<S3::SHAKE256>>;

// Calls f.template operator()<D>() for the descriptor of the SHA-3 variant `size`.
template <class F>
void WithSHA3(digest::TKeccakHashSize size, F&& f) {
    SHA3Variants::ForEach([&]<class D>() {
        if (D::kSize == size) f.template operator()<D>();
    });
}

}  // namespace testing_support::units
