// SM3: the standard's examples and OpenSSL's SM3 as the oracle through every
// entry point, at the block, padding and stream-piece boundaries and on
// random messages in random splits; every engine against the portable one;
// the stream rules every unit follows; its text.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "digest/sm3.h"
#include "support/digest_harness.h"
#include "support/engine_cases.h"
#include "support/memory_stream.h"
#include "support/oracle.h"
#include "support/sm3_crc_units.h"
#include "support/stream_cases.h"
#include "support/vector_file.h"

using namespace digest;
using namespace testing_support;
namespace engines = digest::engines;

namespace {

using U = units::SM3;

// The two examples of the standard, from the file of check values.
std::vector<ColumnLine> Examples() {
    std::vector<ColumnLine> examples;
    for (const ColumnLine& line : LoadColumnFile("sm3_crc/check_values.txt", 3)) {
        if (line.columns[0] == "sm3") examples.push_back(line);
    }
    return examples;
}

TEST(SM3, TheStandardsExamplesThroughEveryEntryPoint) {
    TempDir dir;
    const auto examples = Examples();
    ASSERT_EQ(examples.size(), 2u);
    for (const ColumnLine& example : examples) {
        SCOPED_TRACE("line " + std::to_string(example.line));
        ExpectEveryEntryPoint<U>(HexToBytes(example.columns[1]), ToLower(example.columns[2]), &dir);
    }
}

TEST(SM3, AgreesWithOpenSslOnRandomMessagesInRandomSplits) {
    for (int round = 0; round < 60; ++round) {
        const std::string message = RandomBytes(RandomBelow(3 * U::kBlock + 300));
        ExpectEveryEntryPoint<U>(message, OpenSslHex("SM3", message));
    }
}

// Lengths around the block, the padding limit (eight bytes of length after
// the 0x80) and the stream piece.
TEST(SM3, AgreesWithOpenSslAtTheBoundaries) {
    TempDir dir;
    std::set<std::size_t> sizes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 47, 48, 54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128,
                                   129, U::kPiece - 1, U::kPiece, U::kPiece + 1};
    for (std::size_t size : sizes) {
        const std::string message = PatternBytes(size);
        ExpectEveryEntryPoint<U>(message, OpenSslHex("SM3", message), size <= 129 || size == U::kPiece + 1 ? &dir : nullptr);
    }
}

TEST(SM3, EveryUpdateSplitGivesTheSameDigest) {
    const std::string message = PatternBytes(2 * U::kBlock + 40);
    const std::string expected = OpenSslHex("SM3", message);
    for (std::size_t first = 0; first <= message.size(); ++first) {
        for (std::size_t step : {std::size_t{0}, std::size_t{1}, U::kBlock - 1, U::kBlock, U::kBlock + 1}) {
            std::vector<std::size_t> cuts{first};
            while (cuts.back() + step <= message.size() && step != 0) cuts.push_back(cuts.back() + step);
            ASSERT_EQ(IncrementalHex<U>(message, cuts), expected) << "first cut " << first << ", then " << step;
        }
    }
}

TEST(SM3, StreamsFollowTheRulesOfEveryUnit) {
    ExpectStreamCountSelectsTheBytes<U>();
    ExpectStreamPieces<U>(U::kPiece);
    ExpectShortAndFailingStreams<U>(U::kPiece);
    ExpectError([] { U::Stream(nullptr, -1); }, "Exception", "StreamSM3: Stream is not assigned.");
    TempDir dir;
    ExpectError([&] { U::File(dir.path() + "/missing"); }, "EFOpenError",
                "Unable to open file \"" + dir.path() + "/missing\"");
}

TEST(SM3, WideStringDigestsUtf16CodeUnitsLowByteFirst) {
    EXPECT_EQ(U::Hex(U::WideString(u"a\u20ACb")), OpenSslHex("SM3", std::string("a\0\xAC\x20" "b\0", 6)));
}

TEST(SM3, BufferRejectsPartialBlocksWithoutTouchingTheHash) {
    const std::string data = PatternBytes(100);
    TSM3Hash hash = InitialSM3State;
    ExpectError([&] { BufferSM3(hash, data.data(), 100); }, "Exception",
                "BufferSM3: Buffer size is not divisible by 64.");
    EXPECT_TRUE(SameSM3(hash, InitialSM3State));
}

// Digits are read right-aligned, a word at a time; the text of a digest
// parses back to it through the Try and Default forms.
TEST(SM3, TextParsesBackAndBadDigitsAreRefused) {
    const TSM3Hash abc = StringSM3("abc");
    const std::string text = SM3ToStr(abc);
    EXPECT_EQ(text, "66C7F0F462EEEDD9D1F2D46BDC10E4E24167C4875CF2F7A2297DA02B8F4BA8E0");
    EXPECT_TRUE(SameSM3(StrToSM3(ToLower(text)), abc));
    EXPECT_TRUE(SameSM3(StrToSM3("zz" + text), abc)) << "leading extra characters";
    TSM3Hash one{};
    one.Words[7] = 1;
    EXPECT_TRUE(SameSM3(StrToSM3("1"), one));
    TSM3Hash out = abc;
    EXPECT_FALSE(TryStrToSM3(text.substr(0, 60) + "g000", out));
    EXPECT_TRUE(SameSM3(out, abc));
    EXPECT_TRUE(SameSM3(StrToSM3Def("x", one), one));
    ExpectError([&] { StrToSM3(text.substr(0, 56) + "0000000x"); }, "EConvertError",
                "\"$0000000x\" is an invalid integer");
    // The record's memory image lists the digest bytes in order once
    // corrected.
    const TSM3Hash corrected = BinaryCorrectSM3(abc);
    EXPECT_EQ(BytesToLowerHex(corrected.Words.data(), 32), ToLower(text));
}

// Every engine against the portable one: the examples, the block, padding
// and stream-piece boundaries, and random messages in random splits.
class SM3Engine : public EngineTest {};

TEST_P(SM3Engine, AgreesWithTheExamplesAndThePortableEngine) {
    for (const ColumnLine& example : Examples()) {
        ExpectEveryEntryPoint<U>(HexToBytes(example.columns[1]), ToLower(example.columns[2]));
    }
    ExpectAgreesWithPortable<U>({0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 4095, 4096, 4097, U::kPiece - 1,
                                 U::kPiece, U::kPiece + 1},
                                60, 3000);
}

INSTANTIATE_TEST_SUITE_P(Engines, SM3Engine, ::testing::ValuesIn(UsableEngines({&engines::sm3})), EngineCaseName);

}  // namespace
