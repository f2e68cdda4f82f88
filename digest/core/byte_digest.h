// Digest records that own their bytes (BLAKE2's, BLAKE3's): a tag that names
// the function (a size or a mode), the length in bits (HashBits) and the
// bytes (Data, a std::vector<std::uint8_t>) in the order they leave the
// function. Their text, parsing, comparison and the memory of their output,
// written once for all of them.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "digest/core/hex.h"
#include "digest/errors.h"

namespace digest::bytes {

// Output bytes; memory that cannot be had is EOutOfMemory.
inline std::vector<std::uint8_t> Allocate(std::size_t size) {
    try {
        return std::vector<std::uint8_t>(size);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

// Runs the work of an entry point: memory that cannot be had inside (a
// stream's, a file name's copy, a thread's) is the library's EOutOfMemory.
template <class Work>
auto OutOfMemoryAsError(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

template <class R>
std::string ToStr(const R& hash) {
    return BytesToHex(hash.Data.data(), hash.Data.size());
}

// The digits of text whose length gives the digest's: its length rounded
// down to an even number, at least one byte's and at most `maxBytes` bytes'
// (a longer text keeps its last digits).
inline std::size_t TextDigits(const std::string& text, std::size_t maxBytes) {
    return std::clamp<std::size_t>(text.size() / 2 * 2, 2, 2 * maxBytes);
}

// Text as `digits` right-aligned hexadecimal digits (an even number) of a
// digest of digits / 2 bytes with the tag `tag` in the member `tagMember`;
// a bad group raises EConvertError.
template <class R, class Tag>
R Parse(Tag R::*tagMember, Tag tag, const std::string& text, std::size_t digits) {
    R hash;
    hash.*tagMember = tag;
    hash.HashBits = static_cast<std::uint32_t>(digits * 4);
    hash.Data = Allocate(digits / 2);
    ParseHexGroups(text, digits, digits, 2, hash.Data.data());
    return hash;
}

// Runs a parse and reports failure as false, `out` then without bytes
// (HashBits 0).
template <class R, class P>
bool TryParse(P&& parse, R& out) {
    try {
        out = parse();
        return true;
    } catch (...) {
        out.HashBits = 0;
        out.Data.clear();
        return false;
    }
}

template <class R, class P>
R ParseOr(P&& parse, const R& fallback) {
    R result;
    return TryParse(parse, result) ? result : fallback;
}

// The bytes compared in order as unsigned values, then the lengths (the
// longer the greater), with the sign of the word units' Compare: -1 when `a`
// is the greater.
template <class R>
int Compare(const R& a, const R& b) {
    const auto order = std::lexicographical_compare_three_way(a.Data.begin(), a.Data.end(), b.Data.begin(),
                                                              b.Data.end());
    return order > 0 ? -1 : order < 0 ? 1 : 0;
}

// Equal tag, length and bytes.
template <class R, class Tag>
bool Same(Tag R::*tagMember, const R& a, const R& b) {
    return a.*tagMember == b.*tagMember && a.HashBits == b.HashBits && a.Data == b.Data;
}

}  // namespace digest::bytes
