/*
 * Checks the digest core's hex helpers: BytesToHex writes bytes as upper-case digits, and
 * ParseHexGroups fits text to a digit count, fills bytes and throws EConvertError on a bad digit.
 * Parse runs the parser into a zeroed buffer and reads its bytes back as hex, so each case
 * compares strings.
 */
#include <gtest/gtest.h>

#include "digest/errors.h"
#include "digest/core/hex.h"

using namespace digest;

namespace {

std::string Parse(const std::string& text, std::size_t digits, std::size_t fullDigits,
                  std::size_t groupDigits) {
    // 64 bytes hold up to 128 digits; only fullDigits/2 bytes are read back.
    std::uint8_t out[64] = {};
    ParseHexGroups(text, digits, fullDigits, groupDigits, out);
    return BytesToHex(out, fullDigits / 2);
}

}  // namespace

TEST(Hex, WritesUpperCaseHighNibbleFirst) {
    const std::uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(BytesToHex(bytes, 4), "000FA5FF");
    EXPECT_EQ(BytesToHex(bytes, 0), "");
}

// Short text is padded on the left and long text keeps its rightmost digits. For example, "1"
// fitted to 6 digits becomes 000001, then zeros on the right fill it to 16 digits.
TEST(Hex, FitsTheTextToTheDigestThenPadsOnTheRight) {
    struct Case {
        const char* text;
        std::size_t digits, fullDigits, groupDigits;
        const char* expected;
    } cases[] = {
        {"ab", 8, 8, 2, "000000AB"},
        {"123456789", 8, 8, 4, "23456789"},
        {"1", 6, 16, 8, "0000010000000000"},
        {"", 4, 8, 8, "00000000"},
        {"fFfFfFfF", 8, 8, 8, "FFFFFFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.text, c.digits, c.fullDigits, c.groupDigits), c.expected) << c.text;
    }
}

// The message quotes the whole eight-digit group holding the bad digit, with a $ before it.
TEST(Hex, NamesTheWholeBadGroupInTheError) {
    try {
        Parse("0123456x00000000", 16, 16, 8);
        FAIL() << "no exception";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "\"$0123456x\" is an invalid integer");
    }
    // The nines would show any byte written before the parse failed.
    std::uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_THROW(ParseHexGroups("12 4", 8, 8, 8, out), EConvertError);
    EXPECT_EQ(out[0], 9) << "nothing is written when the text does not parse";
}
