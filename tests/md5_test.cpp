#include <gtest/gtest.h>

#include <cstring>

#include "digest/md5.h"
#include "support/digest_harness.h"
#include "support/engine_cases.h"
#include "support/stream_cases.h"
#include "support/vector_file.h"

using namespace digest;
using namespace testing_support;

namespace {

struct MD5Unit {
    static std::string Hex(const TMD5Hash& hash) { return ToLower(MD5ToStr(hash)); }
    static TMD5Hash Memory(std::string_view m) { return MemoryMD5(m.data(), m.size()); }
    static TMD5Hash Hash(const std::string& m) { return MD5_Hash(m.data(), m.size()); }
    static TMD5Hash String(const std::string& m) { return StringMD5(m); }
    static TMD5Hash AnsiString(const std::string& m) { return AnsiStringMD5(m); }
    static TMD5Hash Stream(TStream* s, std::int64_t count) { return StreamMD5(s, count); }
    static TMD5Hash File(const std::string& name) { return FileMD5(name); }
    static TMD5Hash Blockwise(std::string_view m) {
        TMD5Hash hash = InitialMD5State;
        const std::size_t whole = m.size() / 64 * 64;
        BufferMD5(hash, m.data(), whole);
        return LastBufferMD5(hash, m.data() + whole, m.size() - whole, std::uint64_t{m.size()} * 8);
    }
    static TMD5Context Init() { return InitMD5(); }
    static void Update(TMD5Context& c, const void* p, std::size_t n) { UpdateMD5(c, p, n); }
    static TMD5Hash Final(TMD5Context& c) { return FinalMD5(c); }
};

std::string OracleMD5(const std::string& message) { return OpenSslHex("MD5", message); }

constexpr std::size_t kPiece = 1048576;

TEST(MD5, Rfc1321TestSuiteThroughEveryEntryPoint) {
    TempDir dir;
    const auto records = LoadVectorFile("rfc1321_test_suite.txt");
    ASSERT_EQ(records.size(), 7u);
    for (const auto& record : records) {
        std::string message = HexToBytes(record.at("Msg"));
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
    ExpectAgreesWithPortable<MD5Unit>({0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 4095, 4096,
                                       4097, kPiece - 1, kPiece, kPiece + 1},
                                      100, 3000);
}

INSTANTIATE_TEST_SUITE_P(Engines, MD5Engine, ::testing::ValuesIn(UsableEngines({&engines::md5})),
                         EngineCaseName);

TEST(MD5, PrintsUpperCaseDigits) {
    EXPECT_EQ(MD5ToStr(StringMD5("")), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(MD5, AgreesWithOpenSslOnRandomMessages) {
    for (int round = 0; round < 300; ++round) {
        const std::string message = RandomBytes(RandomBelow(2000));
        ExpectEveryEntryPoint<MD5Unit>(message, OracleMD5(message));
    }
}

// Lengths around the block, the padding limit and the stream piece.
TEST(MD5, AgreesWithOpenSslAtBoundaries) {
    TempDir dir;
    for (std::size_t size : {0, 1, 2, 3, 4, 5, 6, 7, 8, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128,
                             129, 4095, 4096, 4097}) {
        const std::string message = PatternBytes(size);
        ExpectEveryEntryPoint<MD5Unit>(message, OracleMD5(message), &dir);
    }
    for (std::size_t size : {kPiece - 1, kPiece, kPiece + 1, 2 * kPiece, 2 * kPiece + 63}) {
        const std::string message = PatternBytes(size);
        ExpectEveryEntryPoint<MD5Unit>(message, OracleMD5(message), &dir);
    }
}

TEST(MD5, EveryUpdateSplitOfAMessageGivesTheSameDigest) {
    const std::string message = PatternBytes(200);
    const std::string expected = OracleMD5(message);
    for (std::size_t first = 0; first <= message.size(); ++first) {
        for (std::size_t second : {first, first + 1, first + 63, first + 64, first + 65}) {
            if (second > message.size()) continue;
            ASSERT_EQ(IncrementalHex<MD5Unit>(message, {first, second}), expected)
                << "cuts at " << first << " and " << second;
        }
    }
    EXPECT_EQ(IncrementalHex<MD5Unit>(message, [&] {
                  std::vector<std::size_t> everyByte;
                  for (std::size_t i = 1; i < message.size(); ++i) everyByte.push_back(i);
                  return everyByte;
              }()),
              expected);
}

TEST(MD5, FinalWithDataFeedsItFirst) {
    const std::string message = PatternBytes(150);
    TMD5Context context = InitMD5();
    UpdateMD5(context, message.data(), 70);
    EXPECT_EQ(MD5ToStr(FinalMD5(context, message.data() + 70, 80)), MD5ToStr(StringMD5(message)));
    EXPECT_EQ(context, nullptr);
}

TEST(MD5, LastBufferEncodesTheGivenLengthLittleEndian) {
    // A tail of 3 bytes with a claimed length of 0x0102030405060708 bits is
    // one block: the bytes, 0x80, zeros, then the length, low byte first.
    std::uint8_t block[64] = {'a', 'b', 'c', 0x80};
    const std::uint8_t length[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    std::memcpy(block + 56, length, 8);
    TMD5Hash byHand = InitialMD5State;
    BufferMD5(byHand, block, 64);
    EXPECT_EQ(MD5ToStr(LastBufferMD5(InitialMD5State, "abc", 3, 0x0102030405060708ull)),
              MD5ToStr(byHand));
}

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

TEST(MD5, StreamWithoutStreamRaises) {
    try {
        StreamMD5(nullptr, -1);
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.ClassName(), "Exception");
        EXPECT_EQ(error.Message(), "StreamMD5: Stream is not assigned.");
    }
}

TEST(MD5, StreamCountSelectsTheBytes) { ExpectStreamCountSelectsTheBytes<MD5Unit>(); }

TEST(MD5, StreamReadsWholePiecesAndNeverPastTheCount) {
    const std::string data = PatternBytes(2 * kPiece + 10);
    MemoryStream exact(data);
    StreamMD5(&exact, 2 * kPiece);
    EXPECT_EQ(exact.Requests(), (std::vector<std::size_t>{kPiece, kPiece, 0}));

    MemoryStream whole(data);
    StreamMD5(&whole, -1);
    EXPECT_EQ(whole.Requests(), (std::vector<std::size_t>{kPiece, kPiece, 10}));
}

TEST(MD5, StreamThatEndsEarlyGivesTheDigestOfWhatWasRead) {
    const std::string data = PatternBytes(kPiece + 5000);
    for (std::size_t delivered : {std::size_t{0}, std::size_t{600}, kPiece, kPiece + 100}) {
        MemoryStream stream(data);
        stream.DeliverUpTo(delivered);
        EXPECT_EQ(ToLower(MD5ToStr(StreamMD5(&stream, -1))), OracleMD5(data.substr(0, delivered)))
            << delivered << " bytes delivered";
    }
}

TEST(MD5, StreamReadErrorPassesThrough) {
    MemoryStream stream(PatternBytes(3 * kPiece));
    stream.FailAt(kPiece + 1);
    EXPECT_THROW(StreamMD5(&stream, -1), EReadError);
}

TEST(MD5, FileThatCannotBeOpenedRaisesEFOpenError) {
    TempDir dir;
    for (const std::string& name : {dir.path() + "/missing", dir.path()}) {
        try {
            FileMD5(name);
            FAIL() << "no exception for " << name;
        } catch (const EFOpenError& error) {
            EXPECT_STREQ(error.ClassName(), "EFOpenError");
            EXPECT_EQ(error.Message(), "Unable to open file \"" + name + "\"");
        }
    }
}

TEST(MD5, WideStringDigestsUtf16CodeUnitsLowByteFirst) {
    EXPECT_EQ(ToLower(MD5ToStr(WideStringMD5(u"a\u20ACb"))),
              OracleMD5(std::string("a\0\xAC\x20" "b\0", 6)));
    EXPECT_EQ(MD5ToStr(WideStringMD5(u"")), MD5ToStr(StringMD5("")));
}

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
    for (const char* pair : {"$1", "+1", "-1", " 1", "1 ", "0x", "g0"}) {
        const std::string text = std::string(pair) + std::string(30, '0');
        try {
            StrToMD5(text);
            FAIL() << "accepted " << pair;
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.ClassName(), "EConvertError");
            EXPECT_EQ(error.Message(), "\"$" + std::string(pair) + "\" is an invalid integer");
        }
        TMD5Hash untouched = StringMD5("x");
        EXPECT_FALSE(TryStrToMD5(text, untouched));
        EXPECT_TRUE(SameMD5(untouched, StringMD5("x")));
        EXPECT_TRUE(SameMD5(StrToMD5Def(text, StringMD5("y")), StringMD5("y")));
    }
}

TEST(MD5, TextRoundTrips) {
    for (int round = 0; round < 50; ++round) {
        const TMD5Hash hash = StringMD5(RandomBytes(RandomBelow(100)));
        TMD5Hash parsed{};
        ASSERT_TRUE(TryStrToMD5(MD5ToStr(hash), parsed));
        EXPECT_TRUE(SameMD5(parsed, hash));
        EXPECT_TRUE(SameMD5(StrToMD5Def(MD5ToStr(hash), TMD5Hash{}), hash));
    }
}

TEST(MD5, CompareFollowsTheTextOrderWithReversedSign) {
    for (int round = 0; round < 200; ++round) {
        const TMD5Hash a = StringMD5(RandomBytes(8));
        TMD5Hash b = a;
        // Change one random byte of the digest, keeping the others.
        auto* bytes = reinterpret_cast<std::uint8_t*>(b.Words.data());
        bytes[RandomBelow(16)] ^= static_cast<std::uint8_t>(1 + RandomBelow(255));
        const int textOrder = MD5ToStr(a).compare(MD5ToStr(b));
        EXPECT_EQ(CompareMD5(a, b), textOrder > 0 ? -1 : 1);
        EXPECT_EQ(CompareMD5(b, a), -CompareMD5(a, b));
    }
    EXPECT_EQ(CompareMD5(StringMD5("a"), StringMD5("a")), 0);
}

TEST(MD5, BinaryCorrectIsAnUnchangedCopy) {
    const TMD5Hash hash = StringMD5("abc");
    EXPECT_EQ(BinaryCorrectMD5(hash).Words, hash.Words);
}

}  // namespace
