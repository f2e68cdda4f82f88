// The digests of a set as the units give them, in comparable text, and
// random sets: the oracle of the one-pass and the many-message digests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "digest/multi.h"
#include "support/oracle.h"

namespace testing_support {

// The value the request's own unit gives for `message`.
inline digest::TMultiValue UnitValue(const digest::TMultiRequest& request, const std::string& message) {
    const void* p = message.data();
    const std::size_t n = message.size();
    switch (request.Unit) {
        case digest::TMultiUnit::MD5: return digest::MemoryMD5(p, n);
        case digest::TMultiUnit::SHA1: return digest::MemorySHA1(p, n);
        case digest::TMultiUnit::SHA2: return digest::MemorySHA2(request.SHA2Size, p, n);
        case digest::TMultiUnit::SHA3: break;
    }
    return digest::MemorySHA3(request.SHA3Size, p, n, request.HashBits);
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

inline std::vector<std::string> Expected(const digest::TMultiSet& set, const std::string& message) {
    std::vector<std::string> texts;
    for (const digest::TMultiRequest& request : set.Requests()) texts.push_back(Describe(UnitValue(request, message)));
    return texts;
}

// A random set: up to 25 requests drawn from the nineteen digests, the
// variable-length ones with random whole-byte lengths up to past the rate.
inline digest::TMultiSet RandomSet() {
    digest::TMultiSet set;
    const std::size_t count = 1 + RandomBelow(25);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t pick = RandomBelow(19);
        if (pick == 0) set.AddMD5();
        else if (pick == 1) set.AddSHA1();
        else if (pick < 8) set.AddSHA2(static_cast<digest::TSHA2HashSize>(pick - 2));
        else set.AddSHA3(static_cast<digest::TKeccakHashSize>(pick - 8), static_cast<std::uint32_t>(8 * RandomBelow(300)));
    }
    return set;
}

}  // namespace testing_support
