/*
 * Checks the MD5 unit against the RFC 1321 suite through every entry point, checks each usable
 * engine against that suite and the portable engine, and checks the helpers that print, parse,
 * buffer and copy a hash. Test vectors and temporary folders come from the shared support code.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "digest/md5.h"
#include "support/digest_harness.h"
#include "support/engine_cases.h"
#include "support/units.h"
#include "support/vector_file.h"

using namespace digest;
using namespace testing_support;

namespace {

using MD5Unit = units::MD5;

// One mebibyte, used as the stream-piece size, so that kPiece - 1, kPiece and kPiece + 1 fall just
// below, on and just above a piece boundary.
constexpr std::size_t kPiece = 1048576;

TEST(MD5, Rfc1321TestSuiteThroughEveryEntryPoint) {
    TempDir dir;
    const auto records = LoadVectorFile("rfc1321_test_suite.txt");
    ASSERT_EQ(records.size(), 7u);
    for (const auto& record : records) {
        std::string message = HexToBytes(record.at("Msg"));
        // Len counts bits, so only Len / 8 bytes are kept, and a longer decoded Msg is cut to that
        // length.
        message.resize(std::stoul(record.at("Len")) / 8);
        ExpectEveryEntryPoint<MD5Unit>(message, record.at("MD"), &dir);
    }
}

// Every engine against the portable one: the test suite, the block, padding
// and stream-piece boundaries, and random messages in random splits.
class MD5Engine : public EngineTest {};

TEST_P(MD5Engine, AgreesWithTheTestSuiteAndThePortableEngine) {
    for (const auto& record : LoadVectorFile("rfc1321_test_suite.txt")) {
        std::string message = HexToBytes(record.at("Msg"));
        message.resize(std::stoul(record.at("Len")) / 8);
        ExpectEveryEntryPoint<MD5Unit>(message, record.at("MD"));
    }
    // With 64-byte blocks, 55 bytes is the longest message whose padding and length still fit in
    // one block, so 56 needs a second one; 119 and 120 mark the same edge one block later.
    ExpectAgreesWithPortable<MD5Unit>({0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 4095, 4096,
                                       4097, kPiece - 1, kPiece, kPiece + 1},
                                      100, 3000);
}

INSTANTIATE_TEST_SUITE_P(Engines, MD5Engine, ::testing::ValuesIn(UsableEngines({&engines::md5})),
                         EngineCaseName);

TEST(MD5, PrintsUpperCaseDigits) {
    EXPECT_EQ(MD5ToStr(StringMD5("")), "D41D8CD98F00B204E9800998ECF8427E");
}

// Only whole 64-byte blocks are taken: 0 bytes changes nothing, and 100 bytes throws before any
// block is hashed, so the hash still equals the initial state afterwards.
TEST(MD5, BufferRejectsPartialBlocksWithoutTouchingTheHash) {
    const std::string data = PatternBytes(100);
    TMD5Hash hash = InitialMD5State;
    BufferMD5(hash, data.data(), 0);
    EXPECT_TRUE(SameMD5(hash, InitialMD5State));
    try {
        BufferMD5(hash, data.data(), 100);
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.ClassName(), "Exception");
        EXPECT_EQ(error.Message(), "BufferMD5: Buffer size is not divisible by 64.");
    }
    EXPECT_TRUE(SameMD5(hash, InitialMD5State));
}

// Text is read right-aligned, so "1" sets only the last byte, only the last 32 digits count, and
// empty text gives the all-zero hash.
TEST(MD5, ParsesRightAlignedTextOfEitherCase) {
    const TMD5Hash one = StrToMD5("1");
    std::uint8_t expected[16] = {};
    expected[15] = 1;
    EXPECT_EQ(std::memcmp(one.Words.data(), expected, 16), 0);

    const std::string text = "900150983CD24FB0D6963F7D28E17F72";
    EXPECT_TRUE(SameMD5(StrToMD5(text), StringMD5("abc")));
    EXPECT_TRUE(SameMD5(StrToMD5(ToLower(text)), StringMD5("abc")));
    EXPECT_TRUE(SameMD5(StrToMD5("zz" + text), StringMD5("abc"))) << "leading extra characters";
    EXPECT_TRUE(SameMD5(StrToMD5(""), TMD5Hash{}));
}

TEST(MD5, RejectsPairsThatAreNotTwoHexDigits) {
    // Each bad pair is padded with 30 zeros to 32 characters, and the error quotes the pair behind
    // a "$".
    for (const char* pair : {"$1", "+1", "-1", " 1", "1 ", "0x", "g0"}) {
        const std::string text = std::string(pair) + std::string(30, '0');
        try {
            StrToMD5(text);
            FAIL() << "accepted " << pair;
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.ClassName(), "EConvertError");
            EXPECT_EQ(error.Message(), "\"$" + std::string(pair) + "\" is an invalid integer");
        }
    }
}

TEST(MD5, BinaryCorrectIsAnUnchangedCopy) {
    const TMD5Hash hash = StringMD5("abc");
    EXPECT_EQ(BinaryCorrectMD5(hash).Words, hash.Words);
}

}  // namespace
