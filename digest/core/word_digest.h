// Digest records made of fixed-width words (MD5, SHA-1, SHA-2): their byte
// image, text form, parsing, comparison and byte-order correction, written
// once for all of them.
//
// A record type R has a member `Words`, a std::array of unsigned words held
// as numbers. Its digest bytes are those words in order, each stored in the
// algorithm's byte order `Order`; a digest may show only a leading part of
// them (`DigestBytes`).
#pragma once

#include "digest/cxx20.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "digest/bits.h"
#include "digest/core/hex.h"

namespace digest::words {

template <class R>
using WordOf = typename decltype(R::Words)::value_type;

template <class R>
inline constexpr std::size_t kRecordBytes = sizeof(R::Words);

// The record's words as digest bytes.
template <ByteOrder Order, class R>
std::array<std::uint8_t, kRecordBytes<R>> Bytes(const R& hash) {
    std::array<std::uint8_t, kRecordBytes<R>> bytes{};
    for (std::size_t i = 0; i < hash.Words.size(); ++i) {
        StoreWord<WordOf<R>, Order>(bytes.data() + i * sizeof(WordOf<R>), hash.Words[i]);
    }
    return bytes;
}

template <ByteOrder Order, class R>
R FromBytes(const std::uint8_t* bytes) {
    R hash{};
    for (std::size_t i = 0; i < hash.Words.size(); ++i) {
        hash.Words[i] = LoadWord<WordOf<R>, Order>(bytes + i * sizeof(WordOf<R>));
    }
    return hash;
}

// Upper-case hexadecimal text of the first `digestBytes` digest bytes.
template <ByteOrder Order, class R>
std::string ToStr(const R& hash, std::size_t digestBytes = kRecordBytes<R>) {
    auto bytes = Bytes<Order>(hash);
    return BytesToHex(bytes.data(), digestBytes);
}

// Parses text as right-aligned digits of a `digestBytes`-byte digest,
// converting `groupDigits` characters at a time; bytes beyond the digest
// become 0. Raises EConvertError on a bad group.
template <ByteOrder Order, class R>
R FromStr(const std::string& text, std::size_t groupDigits,
          std::size_t digestBytes = kRecordBytes<R>) {
    std::array<std::uint8_t, kRecordBytes<R>> bytes{};
    ParseHexGroups(text, digestBytes * 2, bytes.size() * 2, groupDigits, bytes.data());
    return FromBytes<Order, R>(bytes.data());
}

// Runs a parse and reports failure as false; `out` is written only on success.
template <class R, class Parse>
bool TryParse(Parse&& parse, R& out) {
    try {
        out = parse();
        return true;
    } catch (...) {
        return false;
    }
}

// Runs a parse and falls back to `fallback` when it fails.
template <class R, class Parse>
R ParseOr(Parse&& parse, const R& fallback) {
    R result = fallback;
    if (!TryParse(parse, result)) return fallback;
    return result;
}

// Compares the digest bytes in order as unsigned values, with the sign
// reversed from the usual three-way comparison: -1 when `a` is the greater.
template <ByteOrder Order, class R>
int Compare(const R& a, const R& b) {
    auto x = Bytes<Order>(a);
    auto y = Bytes<Order>(b);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] != y[i]) return x[i] > y[i] ? -1 : 1;
    }
    return 0;
}

// True when the first `digestBytes` digest bytes are equal; bits beyond the
// digest do not count.
template <ByteOrder Order, class R>
bool Same(const R& a, const R& b, std::size_t digestBytes = kRecordBytes<R>) {
    auto x = Bytes<Order>(a);
    auto y = Bytes<Order>(b);
    return std::equal(x.begin(), x.begin() + digestBytes, y.begin());
}

// For big-endian digests every word has its bytes reversed, so that the
// record's memory image on a little-endian machine lists the digest bytes in
// order; little-endian digests are copied unchanged.
template <ByteOrder Order, class R>
R BinaryCorrect(R hash) {
    if constexpr (Order == ByteOrder::Big) {
        for (auto& word : hash.Words) word = EndianSwap(word);
    }
    return hash;
}

}  // namespace digest::words
