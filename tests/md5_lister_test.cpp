// The Windows lister's logic, run in-process on Linux: the read error and the
// exhausted memory that the Windows build cannot be made to meet under test,
// request-size boundaries, and the reversed order. The Windows build itself
// is run under Wine in windows_test.cpp.
//
// To let memory run out on cue, this program replaces the global allocation
// functions with ones that refuse, while a test asks them to, every request
// of at least a given size; otherwise they are malloc and free, so that a
// sanitizer build keeps watching the blocks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "support/files_fixture.h"
#include "support/oracle.h"
#include "support/process.h"
#include "support/replaced_new.h"
#include "veritag/md5_lister.h"

using namespace testing_support;

namespace {

// While non-zero, requests of this many bytes or more are refused, from the
// moment `g_refuseAfterOutput` (when set) has been written to.
std::size_t g_refuseFrom = 0;
std::FILE* g_refuseAfterOutput = nullptr;
// The g_refuseFrom of the next run of the lister, in force while it runs.
std::size_t g_refuseInRun = 0;

}  // namespace

namespace replaced_new {

void* Allocate(std::size_t size) noexcept {
    const bool refusing = g_refuseFrom != 0 && size >= g_refuseFrom &&
                          (g_refuseAfterOutput == nullptr || std::ftell(g_refuseAfterOutput) > 0);
    return refusing ? nullptr : std::malloc(size != 0 ? size : 1);
}

// Kept out of line: inlined into the replaced operator delete, the call of
// free would look to the compiler like one for a block from operator new.
[[gnu::noinline]] void Release(void* block) noexcept { std::free(block); }

}  // namespace replaced_new

namespace {

std::string Line(const std::string& contents, const std::string& name) {
    return OpenSslHex("MD5", contents) + "  " + name + "\n";
}

// The backslash in front of an escaped list line.
const std::string kEscape = "\\";

std::string Report(const std::string& name, int error) { return name + ": " + std::strerror(error) + "\n"; }

InProcessResult RunLister(const std::vector<std::string>& args, std::FILE* out = nullptr) {
    std::vector<std::string> words{"veritag"};
    words.insert(words.end(), args.begin(), args.end());
    return RunInProcess(veritag::run_md5_lister, words, out);
}

using ListerFiles = FilesInTempDir;

}  // namespace

TEST(MD5Lister, WithoutNamesShowsTheUsageTextOnStandardOutput) {
    const InProcessResult result = RunLister({});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    const std::string tail = "\nusage: veritag file[spec]\nNo additional commandline options available!\n";
    ASSERT_GT(result.out.size(), tail.size());
    EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
    // A revision line and a web-address line come first.
    const std::string head = result.out.substr(0, result.out.size() - tail.size());
    ASSERT_EQ(head.back(), '\n');
    EXPECT_EQ(std::count(head.begin(), head.end(), '\n'), 2);
    EXPECT_EQ(head.find("\n\n"), std::string::npos);
}

TEST_F(ListerFiles, ListsFromTheLastNameToTheFirstAcrossRequestBoundaries) {
    std::vector<std::string> names;
    std::string expected;
    for (const std::size_t size : {0, 1, 32767, 32768, 32769, 65536, 100000}) {
        const std::string name = Write("size" + std::to_string(size), PatternBytes(size));
        names.push_back(name);
        expected.insert(0, Line(PatternBytes(size), name));
    }
    // Names like options, and a name longer than 255 characters.
    ASSERT_EQ(::mkdir(std::string(200, 'd').c_str(), 0755), 0);
    const std::string longName = Write(std::string(200, 'd') + "/" + std::string(100, 'n'), "long");
    for (const std::string& name : {std::string("-b"), std::string("-"), longName}) {
        if (name != longName) Write(name, name);
        names.push_back(name);
        expected.insert(0, Line(name == longName ? "long" : name, name));
    }
    // Names holding a newline are written escaped: a backslash in front of
    // the digest, "\n" for each newline and "\\" for each backslash; a
    // backslash in a name without a newline stays as it is.
    const struct {
        std::string name;
        std::string line;
    } escapes[] = {
        {"n\nl", kEscape + OpenSslHex("MD5", "n\nl") + "  n\\nl\n"},
        {"n\\\nl", kEscape + OpenSslHex("MD5", "n\\\nl") + "  n\\\\\\nl\n"},
        {"b\\s", OpenSslHex("MD5", "b\\s") + "  b\\s\n"},
    };
    for (const auto& e : escapes) {
        names.push_back(Write(e.name, e.name));
        expected.insert(0, e.line);
    }
    ASSERT_EQ(Line("", "e"), "d41d8cd98f00b204e9800998ecf8427e  e\n");
    const InProcessResult result = RunLister(names);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected);
}

TEST_F(ListerFiles, ReportsErrorsPerrorStyleAndGoesOn) {
    // A directory opens for reading on Linux; its first read fails, and the
    // lister prints the zero digest for it.
    Write("a", "a");
    Write("c", "c");
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    const InProcessResult result = RunLister({"a", "missing", "folder", "x*", "c"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Line("c", "c") + std::string(32, '0') + "  folder\n" + Line("a", "a"));
    EXPECT_EQ(result.err, Report("x*", ENOENT) + Report("MD5 digest", EISDIR) + Report("missing", ENOENT));
}

// The full device, buffered: the failure shows when the lines are flushed at
// the end; or unbuffered: the first line fails, and the run stops there, so
// the name before it on the command line, which does not exist, is never
// tried. The report names the error of the write that failed.
TEST_F(ListerFiles, FailsWhenItsLinesCannotBeWritten) {
    Write("a", "a");
    const struct {
        std::vector<std::string> names;
        bool unbuffered;
    } cases[] = {
        {{"a"}, false},
        {{"a"}, true},
        {{"missing", "a", "a"}, true},
    };
    for (const auto& c : cases) {
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        if (c.unbuffered) {
            ASSERT_EQ(std::setvbuf(full, nullptr, _IONBF, 0), 0);
        }
        const InProcessResult result = RunLister(c.names, full);
        std::fclose(full);
        EXPECT_EQ(result.status, 1) << ::testing::PrintToString(c.names);
        EXPECT_EQ(result.err, Report("standard output", ENOSPC)) << ::testing::PrintToString(c.names);
    }
}

// Memory that runs out, for requests of at least the given size: 100000
// bytes refuses only the large stdio buffer of each file, and stdio's own
// must serve; 16384 bytes also the 32768-byte read buffer (std::bad_alloc)
// and 1 byte the digest's context too (EOutOfMemory). The run then ends with
// one line and status 1. From the start, no line is written; once the first
// line (of "b", the last name) is out, it stays and none of "a" is begun.
TEST_F(ListerFiles, EndsWithOneLineWhenMemoryRunsOut) {
    const std::string big = PatternBytes(300000);
    Write("a", big);
    Write("b", "b");
    const struct {
        std::size_t limit;
        bool afterFirstLine;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {100000, false, 0, Line("b", "b") + Line(big, "a"), ""},
        {16384, false, 1, "", "veritag: memory exhausted\n"},
        {1, false, 1, "", "veritag: memory exhausted\n"},
        {16384, true, 1, Line("b", "b"), "veritag: memory exhausted\n"},
        {1, true, 1, Line("b", "b"), "veritag: memory exhausted\n"},
    };
    for (const auto& c : cases) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        g_refuseAfterOutput = c.afterFirstLine ? out : nullptr;
        g_refuseInRun = c.limit;
        // Refusing only while the lister runs: the test's own allocations
        // before and after it are served.
        const InProcessResult result = RunInProcess(
            [](int argc, char* const argv[], std::FILE* to, std::FILE* err) {
                struct Refusing {
                    Refusing() { g_refuseFrom = g_refuseInRun; }
                    ~Refusing() { g_refuseFrom = 0; }
                } refusing;
                return veritag::run_md5_lister(argc, argv, to, err);
            },
            {"veritag", "a", "b"}, out);
        g_refuseAfterOutput = nullptr;
        std::string written;
        std::rewind(out);
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;) written.append(buffer, got);
        std::fclose(out);
        const std::string label = std::to_string(c.limit) + (c.afterFirstLine ? " after the first line" : "");
        EXPECT_EQ(result.status, c.status) << label;
        EXPECT_EQ(written, c.out) << label;
        EXPECT_EQ(result.err, c.err) << label;
    }
}
