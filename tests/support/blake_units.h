// Descriptors of BLAKE2b, BLAKE2s and BLAKE3 for the harness of
// digest_harness.h (the shape of units.h's descriptors), so that they run
// through the same checks as every other digest. They stand apart from
// units.h until BLAKE enters the catalogue, whose rows units.h reads.
//
// Each takes its request from statics that a test sets: the output length
// `bits` (0: the full or default length) and the `key` (BLAKE2's key;
// BLAKE3's key or context string, by `mode`), and for BLAKE3 the `threads`
// of its one-pass forms.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "digest/blake2.h"
#include "digest/blake3.h"
#include "digest/engines/registry.h"
#include "support/units.h"

namespace testing_support::units {

template <digest::TBLAKE2HashSize Size>
struct BLAKE2 {
    static constexpr digest::TBLAKE2HashSize kSize = Size;
    static constexpr bool kWide = Size == digest::TBLAKE2HashSize::BLAKE2b;
    static constexpr const char* kLabel = kWide ? "BLAKE2b" : "BLAKE2s";
    static constexpr std::size_t kBlock = kWide ? 128 : 64;
    static constexpr std::size_t kMaxBytes = kWide ? 64 : 32;
    static constexpr std::size_t kPiece = 1048576;
    static constexpr const char* kStreamEntry = "StreamBLAKE2";
    static inline std::uint32_t bits = 0;
    static inline std::string key;
    using Hash = digest::TBLAKE2Hash;
    using Context = digest::TBLAKE2Context;
    static digest::engines::FamilyControl& Family() {
        if constexpr (kWide) return digest::engines::blake2b;
        else return digest::engines::blake2s;
    }
    static std::string Hex(const Hash& h) { return LowerHex(digest::BLAKE2ToStr(h)); }
    static std::string ToStr(const Hash& h) { return digest::BLAKE2ToStr(h); }
    static constexpr bool kTryEmptiesOnFailure = true;
    static bool TryParse(const std::string& t, Hash& out) { return digest::TryStrToBLAKE2(Size, t, out); }
    static Hash ParseDef(const std::string& t, const Hash& f) { return digest::StrToBLAKE2Def(Size, t, f); }
    static bool Same(const Hash& a, const Hash& b) { return digest::SameBLAKE2(a, b); }
    static Hash Memory(const void* p, std::size_t n) { return digest::MemoryBLAKE2(Size, p, n, bits, key); }
    static Hash HashOf(const void* p, std::size_t n) { return digest::BLAKE2_Hash(Size, p, n, bits, key); }
    static Hash String(const std::string& s) { return digest::StringBLAKE2(Size, s, bits, key); }
    static Hash AnsiString(const std::string& s) { return digest::AnsiStringBLAKE2(Size, s, bits, key); }
    static Hash WideString(const std::u16string& s) { return digest::WideStringBLAKE2(Size, s, bits, key); }
    static Hash Stream(digest::TStream* s, std::int64_t count) {
        return digest::StreamBLAKE2(Size, s, bits, count, key);
    }
    static Hash File(const std::string& name) { return digest::FileBLAKE2(Size, name, bits, key); }
    // The blocks before the last through BufferBLAKE2 in two calls split at
    // `cut`, the rest through LastBufferBLAKE2.
    static Hash Blockwise(const void* p, std::size_t n, std::size_t cut) {
        const auto* bytes = static_cast<const std::uint8_t*>(p);
        const std::size_t whole = n == 0 ? 0 : (n - 1) / kBlock * kBlock;
        const std::size_t first = std::min(cut, whole) / kBlock * kBlock;
        digest::TBLAKE2State state = digest::InitialBLAKE2State(Size, bits, key);
        digest::BufferBLAKE2(state, bytes, first);
        digest::BufferBLAKE2(state, bytes + first, whole - first);
        return digest::LastBufferBLAKE2(state, bytes + whole, n - whole);
    }
    static Context Init() { return digest::InitBLAKE2(Size, bits, key); }
    static void Update(Context& c, const void* p, std::size_t n) { digest::UpdateBLAKE2(c, p, n); }
    static Hash Final(Context& c) { return digest::FinalBLAKE2(c); }
    static Hash FinalWith(Context& c, const void* p, std::size_t n) { return digest::FinalBLAKE2(c, p, n); }
};

using BLAKE2b = BLAKE2<digest::TBLAKE2HashSize::BLAKE2b>;
using BLAKE2s = BLAKE2<digest::TBLAKE2HashSize::BLAKE2s>;

struct BLAKE3 {
    static constexpr const char* kLabel = "BLAKE3";
    static constexpr std::size_t kBlock = 64;
    static constexpr std::size_t kChunk = 1024;
    static constexpr std::size_t kPiece = 1048576;
    static constexpr const char* kStreamEntry = "StreamBLAKE3";
    static inline digest::TBLAKE3Mode mode = digest::TBLAKE3Mode::Hash;
    static inline std::uint32_t bits = 0;
    static inline std::string key;
    static inline unsigned threads = 1;
    using Hash = digest::TBLAKE3Hash;
    using Context = digest::TBLAKE3Context;
    static std::string Hex(const Hash& h) { return LowerHex(digest::BLAKE3ToStr(h)); }
    static std::string ToStr(const Hash& h) { return digest::BLAKE3ToStr(h); }
    static constexpr bool kTryEmptiesOnFailure = true;
    static bool TryParse(const std::string& t, Hash& out) { return digest::TryStrToBLAKE3(mode, t, out); }
    static Hash ParseDef(const std::string& t, const Hash& f) { return digest::StrToBLAKE3Def(mode, t, f); }
    static bool Same(const Hash& a, const Hash& b) { return digest::SameBLAKE3(a, b); }
    static Hash Memory(const void* p, std::size_t n) { return digest::MemoryBLAKE3(mode, p, n, bits, key, threads); }
    static Hash HashOf(const void* p, std::size_t n) { return digest::BLAKE3_Hash(mode, p, n, bits, key); }
    static Hash String(const std::string& s) { return digest::StringBLAKE3(mode, s, bits, key); }
    static Hash AnsiString(const std::string& s) { return digest::AnsiStringBLAKE3(mode, s, bits, key); }
    static Hash WideString(const std::u16string& s) { return digest::WideStringBLAKE3(mode, s, bits, key); }
    static Hash Stream(digest::TStream* s, std::int64_t count) {
        return digest::StreamBLAKE3(mode, s, bits, count, key, threads);
    }
    static Hash File(const std::string& name) { return digest::FileBLAKE3(mode, name, bits, key, threads); }
    // BLAKE3 has no block-level entry points: the memory form with three
    // threads stands in for them, another route through the tree.
    static Hash Blockwise(const void* p, std::size_t n, std::size_t) {
        return digest::MemoryBLAKE3(mode, p, n, bits, key, 3);
    }
    static Context Init() { return digest::InitBLAKE3(mode, bits, key); }
    static void Update(Context& c, const void* p, std::size_t n) { digest::UpdateBLAKE3(c, p, n); }
    static Hash Final(Context& c) { return digest::FinalBLAKE3(c); }
    static Hash FinalWith(Context& c, const void* p, std::size_t n) { return digest::FinalBLAKE3(c, p, n); }
};

}  // namespace testing_support::units
