// The Windows builds of sigprint, veritag and digestsum. Both targets' programs are
// checked, with the targets' objdump, to be console programs for their
// machine that need no DLL beyond the system's own; the 64-bit ones are run end to end under Wine, their standard
// output, standard error (CR LF line ends included) and exit status compared
// byte for byte. The 32-bit ones cannot run on a kernel without 32-bit
// support, so they are built and inspected only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/files_fixture.h"
#include "support/oracle.h"
#include "support/process.h"

using namespace testing_support;

namespace {

// Empty when the cross compilers or Wine were not found at configure time.
const std::string kWine = WINE64;
const std::string kX86_64Dir = WINDOWS_X86_64_DIR;
const std::string kI686Dir = WINDOWS_I686_DIR;

const char* const kMissingTools =
    "Windows tests skipped: install the cross compilers and Wine with "
    "apt-get install g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64";

std::string Sigprint(const std::string& dir) { return dir + "/sigprint/sigprint.exe"; }
std::string Veritag(const std::string& dir) { return dir + "/veritag/veritag.exe"; }
std::string Digestsum(const std::string& dir) { return dir + "/digestsum/digestsum.exe"; }

// Text as a Windows program in text mode writes it.
std::string Crlf(const std::string& text) {
    std::string converted;
    for (const char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

// A Wine prefix of its own for the whole run. The first start of Wine
// creates it and reports that on standard error, so it is started once here
// before any output is compared; later starts are quick and silent.
class WineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (kWine.empty()) return;
        prefix_ = std::make_unique<TempDir>();
        ::setenv("WINEPREFIX", prefix_->path().c_str(), 1);
        ::setenv("WINEDEBUG", "-all", 1);
        // No prompts for the .NET and HTML engines, which nothing here needs.
        ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        RunProcess({kWine, Sigprint(kX86_64Dir)});
    }
    void TearDown() override {
        if (!prefix_) return;
        const std::string server = std::filesystem::path(kWine).parent_path() / "wineserver";
        RunProcess({server, "-k"});
        RunProcess({server, "-w"});
        prefix_.reset();
    }

private:
    std::unique_ptr<TempDir> prefix_;
};

const auto* const kWineEnvironment = ::testing::AddGlobalTestEnvironment(new WineEnvironment);

ProcessResult RunWine(const std::string& program, const std::vector<std::string>& args,
                      const ProcessOptions& options = {}) {
    std::vector<std::string> argv{kWine, program};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, options);
}

class WindowsRun : public FilesInTempDir {
protected:
    void SetUp() override {
        if (kWine.empty()) GTEST_SKIP() << kMissingTools;
    }
};

}  // namespace

TEST(WindowsBuilds, AreConsoleProgramsForTheirMachineNeedingOnlySystemDlls) {
    if (kWine.empty()) GTEST_SKIP() << kMissingTools;
    const struct {
        std::string dir;
        std::string objdump;
        std::string format;
    } builds[] = {{kX86_64Dir, X86_64_OBJDUMP, "pei-x86-64"}, {kI686Dir, I686_OBJDUMP, "pei-i386"}};
    for (const auto& build : builds) {
        for (const std::string& program : {Sigprint(build.dir), Veritag(build.dir), Digestsum(build.dir)}) {
            const ProcessResult headers = RunProcess({build.objdump, "-p", program});
            ASSERT_EQ(headers.status, 0) << headers.err;
            std::istringstream lines(headers.out);
            std::vector<std::string> dlls;
            std::string subsystem;
            for (std::string line; std::getline(lines, line);) {
                if (line.find("DLL Name: ") != std::string::npos) dlls.push_back(line.substr(line.find(": ") + 2));
                if (line.rfind("Subsystem\t", 0) == 0) subsystem = line;
            }
            EXPECT_NE(headers.out.find("file format " + build.format + "\n"), std::string::npos) << program;
            EXPECT_NE(subsystem.find("(Windows CUI)"), std::string::npos) << program;
            // The C++ runtime is linked in: no libstdc++ or libgcc DLL.
            EXPECT_EQ(dlls, (std::vector<std::string>{"KERNEL32.dll", "msvcrt.dll"})) << program;
        }
        // digestsum's threads: the runtime's posix thread model starts them
        // with _beginthreadex (the win32 model has no std::thread at all).
        const ProcessResult headers = RunProcess({build.objdump, "-p", Digestsum(build.dir)});
        EXPECT_NE(headers.out.find(" _beginthreadex\n"), std::string::npos) << build.dir;
    }
}

TEST_F(WindowsRun, ShowTheUsageTextsWithCrLfLineEnds) {
    const struct {
        std::string program;
        std::string out;
        std::string err;
    } cases[] = {
        {Sigprint(kX86_64Dir), "", "sigprint revision 1.0 (sha1/win32)\r\nusage: sigprint filenames\r\n"},
        {Veritag(kX86_64Dir),
         "veritag revision 1.0 (md5/win32 lister)\r\nhttps://example.org/digest-suite/\r\n\r\n"
         "usage: veritag file[spec]\r\nNo additional commandline options available!\r\n",
         ""},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunWine(c.program, {});
        EXPECT_EQ(result.status, 1) << c.program;
        EXPECT_EQ(result.out, c.out) << c.program;
        EXPECT_EQ(result.err, c.err) << c.program;
    }
}

TEST_F(WindowsRun, ListDigestsAndReportErrorsAsOnLinuxWithCrLfLineEnds) {
    // Binary reads: CR LF and the ^Z that ends a text-mode read stay data.
    const std::string binary = "a\r\nb\x1a" "c\n";
    const std::string big = PatternBytes(65536);  // two whole lister requests
    Write("a", "abc");
    Write("empty", "");
    Write("big", big);
    Write("binary", binary);
    Write("-b", "dash");
    Write("x1", "matches the pattern");
    const std::vector<std::string> names{"a", "missing", "x*", "-b", "empty", "big", "binary"};
    const std::vector<std::string> contents{"abc", "", "", "dash", "", big, binary};

    std::string sha1Lines, md5Lines;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "missing" || names[i] == "x*") continue;
        sha1Lines += OpenSslHex("SHA1", contents[i]) + "  " + names[i] + "\n";
        md5Lines.insert(0, OpenSslHex("MD5", contents[i]) + "  " + names[i] + "\n");
    }
    // The C runtime expands no wildcard: "x*" is opened as it is and fails.
    const struct {
        std::string program;
        std::string out;
        std::string err;
    } cases[] = {
        {Sigprint(kX86_64Dir), sha1Lines,
         "can't open `missing': No such file or directory\ncan't open `x*': Invalid argument\n"},
        {Veritag(kX86_64Dir), md5Lines, "x*: Invalid argument\nmissing: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunWine(c.program, names);
        EXPECT_EQ(result.status, 0) << c.program;
        EXPECT_EQ(result.out, Crlf(c.out)) << c.program;
        EXPECT_EQ(result.err, Crlf(c.err)) << c.program;
    }
}

// Standard output on the full device: the run stops at the first line that
// cannot be written, and the report names the error of that write (the C
// runtime's text for ENOSPC), not a general input/output error. A name that
// does not exist, tried after the lines (first on the lister's command line,
// which it works through from the last name), would be reported were it
// reached.
TEST_F(WindowsRun, StopAtTheFirstLineThatCannotBeWrittenAndNameItsError) {
    Write("a", "a");
    std::vector<std::string> many(300, "a");
    std::vector<std::string> sigprintNames = many;
    sigprintNames.push_back("missing");
    std::vector<std::string> listerNames{"missing"};
    listerNames.insert(listerNames.end(), many.begin(), many.end());
    const struct {
        std::string program;
        std::vector<std::string> names;
        std::string err;
    } cases[] = {
        {Sigprint(kX86_64Dir), {"a"}, "error writing `standard output': No space left on device\r\n"},
        {Sigprint(kX86_64Dir), sigprintNames, "error writing `standard output': No space left on device\r\n"},
        {Veritag(kX86_64Dir), {"a"}, "standard output: No space left on device\r\n"},
        {Veritag(kX86_64Dir), listerNames, "standard output: No space left on device\r\n"},
    };
    ProcessOptions full;
    full.stdoutFile = "/dev/full";
    for (const auto& c : cases) {
        const ProcessResult result = RunWine(c.program, c.names, full);
        const std::string label = c.program + " with " + std::to_string(c.names.size()) + " name(s)";
        EXPECT_EQ(result.status, 1) << label;
        EXPECT_EQ(result.out, "") << label;
        EXPECT_EQ(result.err, c.err) << label;
    }
}

// digestsum's threads on Windows: -j4 over many files, one large enough for
// the threads to share and one missing, gives -j1's output, messages and
// status byte for byte.
TEST_F(WindowsRun, DigestsumGivesTheSameResultsOnEveryThreadCount) {
    std::vector<std::string> args{"-a", "md5,sha256,sha3-256"};
    for (int i = 0; i < 24; ++i) {
        args.push_back(std::to_string(i) + ".txt");
        Write(args.back(), std::string(static_cast<std::size_t>(i) * 5003, static_cast<char>('a' + i)));
    }
    args.push_back("large");
    // Bytes that differ from piece to piece, so that a piece read from the
    // wrong place shows.
    std::string large(20u << 20, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7 + i / 4099) % 251);
    Write(args.back(), large);
    args.push_back("missing");
    // The three digests share the threads; BLAKE3 alone spreads the large
    // file's tree over them, each thread reading its pieces where they lie.
    for (const std::string digests : {"md5,sha256,sha3-256", "blake3"}) {
        args[1] = digests;
        std::vector<std::string> one = args, four = args;
        one.insert(one.begin(), "-j1");
        four.insert(four.begin(), "-j4");
        const ProcessResult serial = RunWine(Digestsum(kX86_64Dir), one);
        const ProcessResult threaded = RunWine(Digestsum(kX86_64Dir), four);
        EXPECT_EQ(serial.status, 1) << digests;
        EXPECT_EQ(serial.err, Crlf("digestsum: missing: No such file or directory\n")) << digests;
        EXPECT_NE(serial.out.find(digests == "blake3" ? "  large" : "SHA3-256 (large) = "), std::string::npos);
        EXPECT_EQ(threaded.status, serial.status) << digests;
        EXPECT_EQ(threaded.out, serial.out) << digests;
        EXPECT_EQ(threaded.err, serial.err) << digests;
    }
}

// digestsum takes its names from the wide-character command line and writes
// them as UTF-8: a name outside any ANSI code page (Greek, Cyrillic and a
// character beyond the 16-bit plane together) is digested, listed, checked
// from the list and reported when missing.
TEST_F(WindowsRun, DigestsumTakesNamesOutsideTheAnsiCodePage) {
    const std::string name = "\xce\xb1\xce\xb2\xd0\xb3-\xf0\x9f\x98\x80.txt";
    const std::string contents = "a\r\nb\x1a" "c\n";
    Write(name, contents);
    const std::string line = OpenSslHex("SHA256", contents) + "  " + name + "\n";
    const ProcessResult listed = RunWine(Digestsum(kX86_64Dir), {name, "missing-\xd0\xb3"});
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.out, Crlf(line));
    EXPECT_EQ(listed.err, Crlf("digestsum: missing-\xd0\xb3: No such file or directory\n"));
    Write("list", line);
    const ProcessResult checked = RunWine(Digestsum(kX86_64Dir), {"-c", "list"});
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out, Crlf(name + ": OK\n"));
    EXPECT_EQ(checked.err, "");
}
