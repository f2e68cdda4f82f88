// One-pass digests against each unit's own entry points: the value a
// request's unit gives for a message, and values written as comparable text
// (unit, size, output length and hexadecimal digest).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "digest/multi.h"

namespace testing_support {

// The value the request's own unit gives for `message`.
inline digest::TMultiValue UnitValue(const digest::TMultiRequest& request, const std::string& message) {
    using namespace digest;
    const void* p = message.data();
    const std::size_t n = message.size();
    switch (request.Unit) {
        case TMultiUnit::MD5: return MemoryMD5(p, n);
        case TMultiUnit::SHA1: return MemorySHA1(p, n);
        case TMultiUnit::SHA2: return MemorySHA2(request.SHA2Size, p, n);
        case TMultiUnit::SHA3: break;
    }
    return MemorySHA3(request.SHA3Size, p, n, request.HashBits);
}

// Values are equal when their unit, size, length and text are.
inline std::string Describe(const digest::TMultiValue& value) {
    std::ostringstream kind;
    kind << value.index();
    if (const auto* sha2 = std::get_if<digest::TSHA2Hash>(&value)) kind << '/' << static_cast<int>(sha2->HashSize);
    if (const auto* sha3 = std::get_if<digest::TKeccakHash>(&value)) {
        kind << '/' << static_cast<int>(sha3->HashSize) << '/' << sha3->HashBits;
    }
    kind << ' ' << digest::MultiToStr(value);
    return kind.str();
}

inline std::vector<std::string> Described(const digest::TMultiHash& values) {
    std::vector<std::string> texts;
    for (const digest::TMultiValue& value : values) texts.push_back(Describe(value));
    return texts;
}

// What the units give for every request of the set.
inline std::vector<std::string> Expected(const digest::TMultiSet& set, const std::string& message) {
    std::vector<std::string> texts;
    for (const digest::TMultiRequest& request : set.Requests()) texts.push_back(Describe(UnitValue(request, message)));
    return texts;
}

}  // namespace testing_support
