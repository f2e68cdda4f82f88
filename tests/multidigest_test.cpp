// multidigest end to end: the built program on temporary files, standard
// output, standard error and exit status compared byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cctype>
#include <cstdio>
#include <unistd.h>

#include "support/oracle.h"
#include "support/process.h"

using namespace testing_support;

namespace {

const std::string kProgram = MULTIDIGEST_BIN;

ProcessResult RunMultidigest(const std::vector<std::string>& args, const ProcessOptions& options = {}) {
    std::vector<std::string> argv{kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, options);
}

std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string text;
    for (const auto& line : lines) text += line + end;
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Title(const std::string& name, std::size_t width = 78) {
    std::string title = "----=[ " + name.substr(0, 255) + " ]=----";
    if (title.size() > 255) title.resize(255);
    if (title.size() < width) title.resize(width, '-');
    return title;
}

// The report of a readable file; `size` is the size value as printed.
std::string Report(const std::string& name, const std::string& contents, const std::string& size,
                   std::size_t width = 78) {
    return Lines({Title(name, width), "Filesize       " + size,
                  "MD5            " + Upper(OpenSslHex("MD5", contents)), ""});
}

std::string Fatal(const std::string& name, const std::string& className, const std::string& message) {
    return Lines({Title(name), "", ">>>>>> FATAL:  " + className + " error raised, with message: " + message, ""});
}

const std::vector<std::string> kUsage = {
    "",
    "Prints various MD5, SHA1, SHA2, SHA3 hashes (Keccak) for the file(s) passed",
    "on the command line argument.   SHA3_256 => SHA3 commonly used",
    "Keccak_b, SHAKE128 and SHAKE256 uses a variable hash length,",
    "we use 256 bits here.",
    "",
    "Multidigest reads the file for each hash from disk and is for this reason very",
    "slow on big files, but on the other hand does not need to allocate e.g.",
    "for a Double-DVD 9 GB of memory :-)",
    "",
};

}  // namespace

TEST(Multidigest, WithoutArgumentsPrintsTheUsageText) {
    const ProcessResult result = RunMultidigest({});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    const std::string head = "usage: multidigest file(s)      ";
    ASSERT_EQ(result.out.substr(0, head.size()), head);
    const std::size_t firstEnd = result.out.find("\r\n");
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_GT(firstEnd, head.size()) << "a maker's notice follows the six spaces";
    const std::string rest = result.out.substr(firstEnd + 2);
    ASSERT_EQ(rest.substr(0, Lines(kUsage).size()), Lines(kUsage));
    const std::string revision = rest.substr(Lines(kUsage).size());
    EXPECT_GT(revision.size(), 2u);
    EXPECT_EQ(revision.find("\r\n"), revision.size() - 2) << "exactly one revision line follows";
    EXPECT_EQ(revision.find('\n'), revision.size() - 1);
}

TEST(Multidigest, ReportsEveryFileInOrder) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "abc");
    const std::string empty = dir.Write("empty", "");
    const std::string big = dir.Write("big", PatternBytes(1234567));
    const ProcessResult result = RunMultidigest({a, empty, big, a});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, Report(a, "abc", "  3  (00000003) hex") +
                              Report(empty, "", "  0  (00000000) hex") +
                              Report(big, PatternBytes(1234567), "1.234.567  (0012D687) hex") +
                              Report(a, "abc", "  3  (00000003) hex"));
}

TEST(Multidigest, StopsAtTheFirstNameThatIsNotFound) {
    TempDir dir;
    const std::string a = dir.Write("a", "a");
    const std::string wild = dir.Write("wild?", "x");
    const std::string star = dir.Write("st*r", "x");
    ASSERT_EQ(::symlink((dir.path() + "/nowhere").c_str(), (dir.path() + "/dangling").c_str()), 0);
    const std::string aReport = Report(a, "a", "  1  (00000001) hex");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{a, dir.path() + "/missing", a}, aReport + Lines({"[!] ERROR: File " + dir.path() + "/missing not found. Aborting!"})},
        {{""}, Lines({"[!] ERROR: File  not found. Aborting!"})},
        {{wild}, Lines({"[!] ERROR: File " + wild + " not found. Aborting!"})},
        {{a, star}, aReport + Lines({"[!] ERROR: File " + star + " not found. Aborting!"})},
        {{dir.path() + "/dangling"}, Lines({"[!] ERROR: File " + dir.path() + "/dangling not found. Aborting!"})},
        {{"-h"}, Lines({"[!] ERROR: File -h not found. Aborting!"})},
    };
    for (const Case& c : cases) {
        const ProcessResult result = RunMultidigest(c.args);
        EXPECT_EQ(result.status, 42) << c.out;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

TEST(Multidigest, TrapsAnEntryThatCannotBeReadAndGoesOn) {
    TempDir dir;
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string b = dir.Write("b", "b");
    const ProcessResult result = RunMultidigest({dir.path(), fifo, "/dev/null", b});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              Fatal(dir.path(), "EFOpenError", "Unable to open file \"" + dir.path() + "\"") +
                  Fatal(fifo, "EFOpenError", "Unable to open file \"" + fifo + "\"") +
                  Fatal("/dev/null", "EFOpenError", "Unable to open file \"/dev/null\"") +
                  Report(b, "b", "  1  (00000001) hex"));
}

TEST(Multidigest, TrapsAFileWithoutReadPermission) {
    TempDir dir;
    const std::string secret = dir.Write("secret", "hidden");
    ASSERT_EQ(::chmod(secret.c_str(), 0), 0);
    const std::string open = dir.Write("open", "x");
    ProcessOptions options;
    options.unprivileged = true;
    const ProcessResult result = RunMultidigest({secret, open}, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, Fatal(secret, "EFOpenError", "Unable to open file \"" + secret + "\"") +
                              Report(open, "x", "  1  (00000001) hex"));
}

TEST(Multidigest, UsesTheWholeOfANameLongerThan255Bytes) {
    TempDir dir;
    const std::string folder = dir.path() + "/" + std::string(200, 'd');
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string name = folder + "/" + std::string(100, 'f');
    dir.Write(name.substr(dir.path().size() + 1), "long");
    ASSERT_GT(name.size(), 300u);
    const ProcessResult result = RunMultidigest({name});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Report(name, "long", "  4  (00000004) hex"));
    EXPECT_EQ(Title(name).size(), 255u);
}

TEST(Multidigest, EndsWithStatusOneWhenStandardOutputIsClosed) {
    TempDir dir;
    ProcessOptions options;
    options.closeStdout = true;
    const ProcessResult result = RunMultidigest({dir.Write("a", "a")}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
}

TEST(Multidigest, FitsTheTitleToTheTerminal) {
    TempDir dir;
    const std::string a = dir.Write("a", "abc");
    const std::string warning = Lines({"", "WARNING:  Your terminal resolution (width=300) is not supported by this program",
                                       "and may produce strange program outputs or malfunction! Please reduce to 250 chars!", ""},
                                      "\n");
    struct Case {
        unsigned short columns;
        std::size_t titleWidth;
        std::string before;
    } cases[] = {{80, 78, ""}, {120, 118, ""}, {10, 79, ""}, {300, 253, warning}};
    for (const Case& c : cases) {
        const ProcessResult result = RunOnTerminal({kProgram, a}, c.columns);
        EXPECT_EQ(result.status, 0) << c.columns;
        EXPECT_EQ(result.out, c.before + Report(a, "abc", "  3  (00000003) hex", c.titleWidth))
            << c.columns << " columns";
    }
}
