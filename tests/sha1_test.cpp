/*
 * Tests the SHA-1 functions: the NIST short, long and Monte Carlo files through the shared
 * harness, each usable SHA-1 engine against the portable one, and the printing, error, parsing and
 * byte-order helpers on fixed inputs.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "digest/core/hex.h"
#include "digest/sha1.h"
#include "support/digest_harness.h"
#include "support/engine_cases.h"
#include "support/units.h"
#include "support/vector_file.h"

using namespace digest;
using namespace testing_support;

namespace {

using SHA1Unit = units::SHA1;

constexpr std::size_t kPiece = 4096;

TEST(SHA1, NistMessagesThroughEveryEntryPoint) {
    ExpectVectorFile<SHA1Unit>("sha1_sha2/SHA1ShortMsg.rsp", 8);
    ExpectVectorFile<SHA1Unit>("sha1_sha2/SHA1LongMsg.rsp", 8);
}

TEST(SHA1, NistMonteCarlo) { ExpectMonteCarloFile<SHA1Unit>("sha1_sha2/SHA1Monte.rsp"); }

// Every engine against the portable one: the NIST messages, the block,
// padding and stream-piece boundaries, and random messages in random splits.
class SHA1Engine : public EngineTest {};

TEST_P(SHA1Engine, AgreesWithNistAndThePortableEngine) {
    ExpectVectorFile<SHA1Unit>("sha1_sha2/SHA1ShortMsg.rsp", 64);
    ExpectVectorFile<SHA1Unit>("sha1_sha2/SHA1LongMsg.rsp", 64);
    // 55 bytes is the longest message whose 0x80 byte and 8-byte length still fit its block (55 +
    // 1 + 8 = 64), and 56 pushes the padding into a second block, as 119 and 120 do at two blocks;
    // 4095 to 4097 and 8192 sit on multiples of kPiece.
    ExpectAgreesWithPortable<SHA1Unit>({0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 4095, 4096,
                                        4097, 8192, 100000},
                                       100, 3 * kPiece);
}

INSTANTIATE_TEST_SUITE_P(Engines, SHA1Engine, ::testing::ValuesIn(UsableEngines({&engines::sha1})),
                         EngineCaseName);

TEST(SHA1, PrintsFortyUpperCaseDigits) {
    EXPECT_EQ(SHA1ToStr(StringSHA1("abc")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(SHA1, ErrorsCarryTheirClassAndMessage) {
    TSHA1Hash hash = InitialSHA1State;
    const std::string data = PatternBytes(100);
    // 100 is not a multiple of the 64-byte block, so the call throws before any block is hashed; 0
    // is a multiple and is accepted.
    ExpectError([&] { BufferSHA1(hash, data.data(), 100); }, "Exception",
                "BufferSHA1: Buffer size is not divisible by 64.");
    EXPECT_TRUE(SameSHA1(hash, InitialSHA1State)) << "the hash is untouched";
    BufferSHA1(hash, data.data(), 0);
    EXPECT_TRUE(SameSHA1(hash, InitialSHA1State));

    ExpectError([] { StreamSHA1(nullptr, -1); }, "Exception", "StreamSHA1: Stream is not assigned.");
    ExpectError([] { FileSHA1("/nonexistent/file"); }, "EFOpenError",
                "Unable to open file \"/nonexistent/file\"");
    // The 40 digits form five groups of eight; the first, "0123456g", holds the bad digit and is
    // quoted with a $ in front.
    ExpectError([] { StrToSHA1("0123456" "g" + std::string(32, '0')); }, "EConvertError",
                "\"$0123456g\" is an invalid integer");
}

TEST(SHA1, ParsesRightAlignedWordGroups) {
    const std::string abc = "A9993E364706816ABA3E25717850C26C9CD0D89D";
    struct Case {
        std::string text;
        TSHA1Hash expected;
    };
    // The text is read right-aligned: only the last 40 characters count and case is ignored. A
    // shorter text fills the words from the end, so 39 digits leave the top digit of the first
    // word 0, and "1" sets only the last word.
    const Case cases[] = {
        {"FFFFFFFF" + std::string(32, '0'), {{0xFFFFFFFFu, 0, 0, 0, 0}}},
        {"zz" + abc, StringSHA1("abc")},
        {ToLower(abc), StringSHA1("abc")},
        {abc.substr(1), {{0x09993E36u, 0x4706816Au, 0xBA3E2571u, 0x7850C26Cu, 0x9CD0D89Du}}},
        {"1", {{0, 0, 0, 0, 1}}},
        {"", {{0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrToSHA1(c.text).Words, c.expected.Words) << c.text;
    }
}

TEST(SHA1, BinaryCorrectLaysTheDigestBytesOutInTextOrder) {
    const TSHA1Hash hash = StringSHA1("abc");
    // Reading the corrected words' memory as 20 bytes gives the digest text, and correcting twice
    // restores the original words.
    const TSHA1Hash corrected = BinaryCorrectSHA1(hash);
    EXPECT_EQ(BytesToHex(reinterpret_cast<const std::uint8_t*>(corrected.Words.data()), 20),
              SHA1ToStr(hash));
    EXPECT_EQ(BinaryCorrectSHA1(corrected).Words, hash.Words);
}

}  // namespace
