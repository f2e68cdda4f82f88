/*
 * Checks the console helpers: dot-grouped decimals, fixed-width hexadecimal, the file-size line
 * built from both, the dashed title line, and the test for whether a path exists. Each test calls
 * a helper directly and compares exact text, so any change of padding or separator shows up.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "multidigest/con_utils.h"
#include "multidigest/report.h"
#include "support/process.h"

using namespace con_utils;
using testing_support::TempDir;

TEST(ConUtils, GroupsDecimalDigitsByThree) {
    // Values under 1000 are padded to three characters with the sign counted among them, so -5
    // gives " -5" and -999 takes four.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "  0"},           {42, " 42"},           {-5, " -5"},
        {999, "999"},         {-999, "-999"},        {-123456, "-123456"},
        {1000, "1.000"},      {1001, "1.001"},       {99999, "99.999"},
        {100000, "100.000"},  {999999, "999.999"},   {1000000, "1.000.000"},
        {1234567, "1.234.567"},                      {123456789, "123.456.789"},
        {2147483647, "2.147.483.647"},               {5000000123LL, "5.000.000.123"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(IntToGroupedStr(value), text) << value;
}

TEST(ConUtils, HexTextHasExactlyTheRequestedDigits) {
    EXPECT_EQ(IntToHexStr(0, 8), "00000000");
    EXPECT_EQ(IntToHexStr(999, 8), "000003E7");
    EXPECT_EQ(IntToHexStr(1234567, 8), "0012D687");
    EXPECT_EQ(IntToHexStr(0xFFFFFFFFu, 8), "FFFFFFFF");
    // A value wider than the requested digits keeps only its low digits: 0x12345 at two digits
    // gives "45".
    EXPECT_EQ(IntToHexStr(0x12345, 2), "45");
}

TEST(ConUtils, SizeLineShowsTheTrue64BitSize) {
    using multidigest::SizeLine;
    EXPECT_EQ(SizeLine(0), "Filesize         0  (00000000) hex");
    EXPECT_EQ(SizeLine(1234567), "Filesize       1.234.567  (0012D687) hex");
    EXPECT_EQ(SizeLine(2147483648LL), "Filesize       2.147.483.648  (80000000) hex");
    // Past 32 bits the hex field widens, so 4294967297 shows nine digits rather than 00000001.
    EXPECT_EQ(SizeLine(4294967297LL), "Filesize       4.294.967.297  (100000001) hex");
}

TEST(ConUtils, TitleIsFilledToTheWidthAndCutAt255Bytes) {
    ASSERT_EQ(ConsoleWidth(), 80u) << "not measured: the default width";
    EXPECT_EQ(TitleWidth(), 78u);
    // The 23-character frame around notes.txt plus 55 dashes fills the 78-column title width.
    EXPECT_EQ(TitleLine("notes.txt"), "----=[ notes.txt ]=----" + std::string(55, '-'));
    EXPECT_EQ(TitleLine(std::string(250, 'n')), ("----=[ " + std::string(250, 'n') + " ]=----").substr(0, 255));
    // Seventy characters plus the 14-character frame give 84, which is kept whole.
    EXPECT_EQ(TitleLine(std::string(70, 'n')).size(), 84u) << "never shortened to the width";
}

TEST(ConUtils, FileExistsFollowsLinksAndRefusesWildcards) {
    TempDir dir;
    const std::string file = dir.Write("file", "x");
    const std::string question = dir.Write("what?", "x");
    const std::string star = dir.Write("st*r", "x");
    ASSERT_EQ(::symlink((dir.path() + "/nowhere").c_str(), (dir.path() + "/dangling").c_str()), 0);
    ASSERT_EQ(::symlink(file.c_str(), (dir.path() + "/link").c_str()), 0);

    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(dir.path()));
    EXPECT_TRUE(FileExists(dir.path() + "/link"));
    // A link counts only when its target exists, and names holding ? or * are refused even though
    // such files are on disk.
    EXPECT_FALSE(FileExists(dir.path() + "/dangling"));
    EXPECT_FALSE(FileExists(question));
    EXPECT_FALSE(FileExists(star));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(dir.path() + "/missing"));
}
