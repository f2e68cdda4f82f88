// What every digest of the suite must do alike, whatever its unit: agree
// with an outside oracle through every entry point, at the block, padding and
// stream-piece boundaries and on random messages in random splits; take its
// stream count, pieces, short and failing streams, wide strings, missing
// files and missing streams by the same rules. One typed suite over the
// nineteen descriptors of support/units.h.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "support/digest_harness.h"
#include "support/memory_stream.h"
#include "support/oracle.h"
#include "support/reference_keccak.h"
#include "support/stream_cases.h"
#include "support/units.h"

using namespace testing_support;

namespace {

// The output length asked of the variable-length sponges in this suite: past
// SHAKE128's rate, so that every squeeze path runs.
constexpr std::uint32_t kVariableBits = 8 * 200;

template <class U>
class DigestFamily : public ::testing::Test {
protected:
    void SetUp() override {
        if constexpr (requires { U::bits; }) U::bits = kVariableBits;
    }
    void TearDown() override {
        if constexpr (requires { U::bits; }) U::bits = 256;
    }

    // The digest of `message` from outside the library: OpenSSL where it has
    // the function, the reference sponge for the Keccak submission variants.
    static std::string Oracle(const std::string& message) {
        if constexpr (requires { U::kPad; }) {
            const std::size_t bytes = U::kVariable ? kVariableBits / 8 : U::kDigestBytes;
            if (U::kOpenSsl == nullptr) {
                const std::string raw = ReferenceKeccak(U::kBlock, U::kPad, message, bytes);
                return BytesToLowerHex(raw.data(), raw.size());
            }
            if (U::kVariable) return OpenSslXofHex(U::kOpenSsl, message, bytes);
        }
        return OpenSslHex(U::kOpenSsl, message);
    }
};

template <class L>
struct GTestTypes;
template <class... D>
struct GTestTypes<units::List<D...>> {
    using type = ::testing::Types<D...>;
};

struct LabelOf {
    template <class U>
    static std::string GetName(int) {
        return U::kLabel;
    }
};

TYPED_TEST_SUITE(DigestFamily, GTestTypes<units::All>::type, LabelOf);

TYPED_TEST(DigestFamily, AgreesWithTheOracleOnRandomMessagesInRandomSplits) {
    using U = TypeParam;
    for (int round = 0; round < 40; ++round) {
        const std::string message = RandomBytes(RandomBelow(3 * U::kBlock + 300));
        ExpectEveryEntryPoint<U>(message, TestFixture::Oracle(message));
    }
}

// Lengths around the block, the padding limits of the length fields (8 and
// 16 bytes after the 0x80) and the stream piece.
TYPED_TEST(DigestFamily, AgreesWithTheOracleAtTheBoundaries) {
    using U = TypeParam;
    TempDir dir;
    const std::size_t b = U::kBlock;
    std::set<std::size_t> sizes = {0, 1, 7, 8, b - 17, b - 16, b - 9, b - 8, b - 1, b, b + 1,
                                   2 * b - 9, 2 * b - 8, 2 * b, 2 * b + 1, U::kPiece - 1, U::kPiece,
                                   U::kPiece + 1, 2 * U::kPiece};
    for (std::size_t size : sizes) {
        const std::string message = PatternBytes(size);
        ExpectEveryEntryPoint<U>(message, TestFixture::Oracle(message), &dir);
    }
}

TYPED_TEST(DigestFamily, EveryUpdateSplitGivesTheSameDigest) {
    using U = TypeParam;
    const std::string message = PatternBytes(2 * U::kBlock + 40);
    const std::string expected = TestFixture::Oracle(message);
    // After every first cut, pieces of 1, block - 1, block and block + 1
    // bytes up to the end, or one more cut as far on.
    for (std::size_t first = 0; first <= message.size(); ++first) {
        for (std::size_t step : {std::size_t{0}, std::size_t{1}, U::kBlock - 1, U::kBlock, U::kBlock + 1}) {
            std::vector<std::size_t> cuts{first};
            while (cuts.back() + step <= message.size() && step != 0) cuts.push_back(cuts.back() + step);
            ASSERT_EQ(IncrementalHex<U>(message, cuts), expected)
                << "first cut " << first << ", then pieces of " << step;
        }
    }
}

TYPED_TEST(DigestFamily, FinalWithDataFeedsItFirstAndLeavesTheHandleNull) {
    using U = TypeParam;
    const std::string message = PatternBytes(U::kBlock + 150);
    auto context = U::Init();
    U::Update(context, message.data(), 70);
    EXPECT_EQ(U::Hex(U::FinalWith(context, message.data() + 70, message.size() - 70)),
              TestFixture::Oracle(message));
    EXPECT_EQ(context, nullptr);
}

TYPED_TEST(DigestFamily, StreamCountSelectsTheBytes) { ExpectStreamCountSelectsTheBytes<TypeParam>(); }

TYPED_TEST(DigestFamily, StreamReadsWholePiecesAndNeverPastTheCount) {
    ExpectStreamPieces<TypeParam>(TypeParam::kPiece);
}

TYPED_TEST(DigestFamily, StreamThatEndsEarlyOrFailsIsNotTakenForTheWholeData) {
    ExpectShortAndFailingStreams<TypeParam>(TypeParam::kPiece);
}

TYPED_TEST(DigestFamily, MissingStreamAndUnopenableFileRaise) {
    using U = TypeParam;
    ExpectError([] { U::Stream(nullptr, -1); }, "Exception", std::string(U::kStreamEntry) + ": Stream is not assigned.");
    TempDir dir;
    for (const std::string& name : {dir.path() + "/missing", dir.path()}) {
        ExpectError([&] { U::File(name); }, "EFOpenError", "Unable to open file \"" + name + "\"");
    }
}

TYPED_TEST(DigestFamily, WideStringDigestsUtf16CodeUnitsLowByteFirst) {
    using U = TypeParam;
    EXPECT_EQ(U::Hex(U::WideString(u"a\u20ACb")), TestFixture::Oracle(std::string("a\0\xAC\x20" "b\0", 6)));
    EXPECT_EQ(U::Hex(U::WideString(u"")), TestFixture::Oracle(""));
}

// Text is read right-aligned, a short one gaining leading zeros and a long one
// losing its leading characters, so no length is a fault in itself; a
// character that is not a hexadecimal digit among the digest's digits is. The
// Try form then returns false and leaves `out` as it was (the sponges' empties
// it), the Default form returns the fallback; the digest's own text, in either
// case, parses back to the digest through both.
TYPED_TEST(DigestFamily, TryAndDefaultParseFormsSwallowOnlyBadText) {
    using U = TypeParam;
    const typename U::Hash x = U::String("x"), y = U::String("y");
    const std::string good = U::ToStr(x);
    const std::size_t n = good.size();
    std::vector<std::string> bad = {std::string(n, ' '), "0x", "00g" + good.substr(1)};
    for (const std::string pair : {"$1", "+1", "-1", " 1", "1 ", "0x", "g0"}) {
        bad.push_back(pair + good.substr(2));
        bad.push_back(good.substr(0, n / 2) + pair + good.substr(n / 2 + 2));
        bad.push_back(good.substr(0, n - 2) + pair);
    }
    for (const std::string& text : bad) {
        typename U::Hash out = x;
        EXPECT_FALSE(U::TryParse(text, out)) << '"' << text << '"';
        if constexpr (U::kTryEmptiesOnFailure) {
            EXPECT_TRUE(out.Data.empty() && out.HashBits == 0) << '"' << text << '"';
        } else {
            EXPECT_TRUE(U::Same(out, x)) << "touched by \"" << text << '"';
        }
        EXPECT_TRUE(U::Same(U::ParseDef(text, y), y)) << '"' << text << '"';
    }
    for (int round = 0; round < 20; ++round) {
        const typename U::Hash hash = U::String(RandomBytes(RandomBelow(100)));
        for (const std::string& text : {U::ToStr(hash), U::Hex(hash)}) {
            typename U::Hash parsed = y;
            ASSERT_TRUE(U::TryParse(text, parsed)) << text;
            EXPECT_TRUE(U::Same(parsed, hash)) << text;
            EXPECT_TRUE(U::Same(U::ParseDef(text, y), hash)) << text;
        }
    }
}

}  // namespace
