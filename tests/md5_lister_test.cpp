// The Windows lister's logic, run in-process on Linux: the read error that
// the Windows build cannot be made to meet under test, request-size
// boundaries, and the reversed order. The Windows build itself is run under
// Wine in windows_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/files_fixture.h"
#include "support/oracle.h"
#include "support/process.h"
#include "veritag/md5_lister.h"

using namespace testing_support;

namespace {

std::string Line(const std::string& contents, const std::string& name) {
    return OpenSslHex("MD5", contents) + "  " + name + "\n";
}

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

TEST_F(ListerFiles, FailsWhenItsLinesCannotBeWritten) {
    Write("a", "a");
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    const InProcessResult result = RunLister({"a"}, full);
    std::fclose(full);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Report("standard output", ENOSPC));
}
