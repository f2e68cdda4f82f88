// multidigest's report driver in-process: the lines it hands to its output,
// each once and without a line end (the output adds its own), and where it
// stops. The whole report's bytes are checked end to end elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "multidigest/line_output.h"
#include "multidigest/report.h"
#include "support/process.h"

using namespace testing_support;

namespace {

struct CapturedLines final : multidigest::LineOutput {
    std::vector<std::string> lines;
    void WriteLine(std::string_view text) override { lines.emplace_back(text); }
};

// The report of "abc" at the default width of 80 columns, up to the SHA-2
// section; the digest lines after it are checked end to end.
std::vector<std::string> ReportHead(const std::string& name) {
    return {
        "----=[ " + name + " ]=----" + std::string(78 - 14 - name.size(), '-'),
        "Filesize         3  (00000003) hex",
        "MD5            900150983CD24FB0D6963F7D28E17F72",
        "SHA1 (sha160)  A9993E364706816ABA3E25717850C26C9CD0D89D",
        "---=[ SHA2 Family ]=---",
    };
}

TEST(Report, HandsEachLineToTheOutputWithoutLineEnds) {
    TempDir dir;
    const std::string name = dir.Write("abc", "abc");
    CapturedLines out;
    EXPECT_EQ(multidigest::RunReport({name}, out), multidigest::kExitOk);
    ASSERT_EQ(out.lines.size(), 24u) << "title, size, 19 digests, 2 section heads, the empty line";
    const std::vector<std::string> head = ReportHead(name);
    EXPECT_EQ(std::vector<std::string>(out.lines.begin(), out.lines.begin() + 5), head);
    EXPECT_EQ(out.lines[11], "---=[ SHA3 Family ]=---");
    EXPECT_EQ(out.lines.back(), "");
    for (const std::string& line : out.lines) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
}

TEST(Report, StopsAtTheFirstMissingNameAfterTheReportsBeforeIt) {
    TempDir dir;
    const std::string name = dir.Write("abc", "abc");
    const std::string missing = dir.path() + "/missing";
    CapturedLines out;
    EXPECT_EQ(multidigest::RunReport({name, missing, name}, out), multidigest::kExitNotFound);
    ASSERT_EQ(out.lines.size(), 25u);
    EXPECT_EQ(out.lines[0], ReportHead(name)[0]);
    EXPECT_EQ(out.lines.back(), "[!] ERROR: File " + missing + " not found. Aborting!");
}

TEST(Report, WithoutNamesWritesTheUsageTextAndEndsWithStatusOne) {
    CapturedLines out;
    EXPECT_EQ(multidigest::RunReport({}, out), multidigest::kExitUsage);
    ASSERT_FALSE(out.lines.empty());
    EXPECT_EQ(out.lines[0].rfind("usage: multidigest file(s)", 0), 0u) << out.lines[0];
}

}  // namespace
