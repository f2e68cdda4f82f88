// MD5, SHA-1 and SM3, the units of one digest record (digest/core/word_unit.h):
// the record-level entry points they share, checked once over both.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/oracle.h"
#include "support/sm3_crc_units.h"
#include "support/units.h"

using namespace testing_support;

namespace {

template <class U>
class WordUnit : public ::testing::Test {};

struct LabelOf {
    template <class U>
    static std::string GetName(int) {
        return U::kLabel;
    }
};

using WordUnits = ::testing::Types<units::MD5, units::SHA1, units::SM3>;
TYPED_TEST_SUITE(WordUnit, WordUnits, LabelOf);

// A tail of 3 bytes with a claimed length of 0x0102030405060708 bits is one
// block: the bytes, 0x80, zeros, then the length in the unit's byte order
// (RFC 1321: low byte first; FIPS 180-4 and GB/T 32905: high byte first).
TYPED_TEST(WordUnit, LastBufferEncodesTheGivenLength) {
    using U = TypeParam;
    constexpr std::uint8_t kLittle[8] = {8, 7, 6, 5, 4, 3, 2, 1}, kBig[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint8_t block[64] = {'a', 'b', 'c', 0x80};
    std::memcpy(block + 56, std::string(U::kLabel) == "MD5" ? kLittle : kBig, 8);
    typename U::Hash byHand = U::kInitial;
    U::Buffer(byHand, block, 64);
    EXPECT_EQ(U::ToStr(U::LastBuffer(U::kInitial, "abc", 3, 0x0102030405060708ull)), U::ToStr(byHand));
}

// Compare orders by the digest bytes, the greater first (-1): the reverse of
// the order of their texts.
TYPED_TEST(WordUnit, CompareFollowsTheTextOrderWithReversedSign) {
    using U = TypeParam;
    for (int round = 0; round < 200; ++round) {
        const typename U::Hash a = U::String(RandomBytes(8));
        typename U::Hash b = a;
        // Change one random byte of the digest, keeping the others.
        auto* bytes = reinterpret_cast<std::uint8_t*>(b.Words.data());
        bytes[RandomBelow(sizeof b.Words)] ^= static_cast<std::uint8_t>(1 + RandomBelow(255));
        const int textOrder = U::ToStr(a).compare(U::ToStr(b));
        EXPECT_EQ(U::Compare(a, b), textOrder > 0 ? -1 : 1);
        EXPECT_EQ(U::Compare(b, a), -U::Compare(a, b));
    }
    EXPECT_EQ(U::Compare(U::String("a"), U::String("a")), 0);
}

}  // namespace
