// multidigest end to end: the built program on temporary files, standard
// output, standard error and exit status compared byte for byte. The files
// live in the working directory and are named by short relative names, so
// that every title line is a fixed text.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cctype>
#include <cstdio>
#include <unistd.h>

#include <map>
#include <stdexcept>

#include "support/files_fixture.h"
#include "support/oracle.h"
#include "support/process.h"
#include "support/reference_keccak.h"
#include "support/vector_file.h"

using namespace testing_support;

namespace {

const std::string kProgram = ProgramPath(MULTIDIGEST_BIN);
const std::string kFaultInjection = ProgramPath(FAULT_INJECTION_LIB);

const Program RunMultidigest(MULTIDIGEST_BIN);

std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string text;
    for (const auto& line : lines) text += line + end;
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Dashes(std::size_t count) { return std::string(count, '-'); }

std::string UpperHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        text.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
        text.push_back(kDigits[static_cast<unsigned char>(c) & 0x0F]);
    }
    return text;
}

// The whole-byte message of `bytes` bytes (0 to 255) of the Keccak team's
// known-answer file, as test data.
std::string KatMessage(std::size_t bytes) {
    static const auto messages = [] {
        std::map<std::size_t, std::string> bySize;
        for (const VectorRecord& record : LoadVectorFile("keccak/ShortMsgKAT_256.txt")) {
            const std::size_t bits = std::stoul(record.at("Len"));
            if (bits % 8 != 0) continue;
            std::string message = HexToBytes(record.at("Msg"));
            message.resize(bits / 8);
            bySize[message.size()] = message;
        }
        return bySize;
    }();
    const auto found = messages.find(bytes);
    if (found == messages.end()) {
        throw std::runtime_error("no known-answer message of " + std::to_string(bytes) + " bytes");
    }
    return found->second;
}

// The 24-line report of a readable file, given its title line and its size
// text exactly as printed. The digests come from OpenSSL, and for the Keccak
// submission variants, which OpenSSL lacks, from the reference sponge of the
// test support (Keccak_b's output asked for with 256 bits).
std::string Report(const std::string& title, const std::string& contents, const std::string& size) {
    auto hex = [&](const char* algorithm) { return Upper(OpenSslHex(algorithm, contents)); };
    auto keccak = [&](std::size_t rate, std::size_t outputBytes) {
        return UpperHex(ReferenceKeccak(rate, 0x01, contents, outputBytes));
    };
    return Lines({
        title,
        "Filesize       " + size,
        "MD5            " + hex("MD5"),
        "SHA1 (sha160)  " + hex("SHA1"),
        "---=[ SHA2 Family ]=---",
        "sha224         " + hex("SHA224"),
        "sha256         " + hex("SHA256"),
        "sha384         " + hex("SHA384"),
        "sha512         " + hex("SHA512"),
        "sha512_224     " + hex("SHA512-224"),
        "sha512_256     " + hex("SHA512-256"),
        "---=[ SHA3 Family ]=---",
        "Keccak224      " + keccak(144, 28),
        "Keccak256      " + keccak(136, 32),
        "Keccak384      " + keccak(104, 48),
        "Keccak512      " + keccak(72, 64),
        "Keccak_b       " + keccak(128, 32),
        "SHA3_224       " + hex("SHA3-224"),
        "SHA3_256       " + hex("SHA3-256"),
        "SHA3_384       " + hex("SHA3-384"),
        "SHA3_512       " + hex("SHA3-512"),
        "SHAKE128       " + Upper(OpenSslXofHex("SHAKE128", contents, 32)),
        "SHAKE256       " + Upper(OpenSslXofHex("SHAKE256", contents, 32)),
        "",
    });
}

// The report of a file whose first step, the size line, is trapped with
// `className` and `message`.
std::string Fatal(const std::string& title, const std::string& className, const std::string& message) {
    return Lines({title, "", ">>>>>> FATAL:  " + className + " error raised, with message: " + message, ""});
}

// The width warning of a terminal whose width line is `widthLine`.
std::string Warning(const std::string& widthLine) {
    return Lines({"", widthLine,
                  "and may produce strange program outputs or malfunction! Please reduce to 250 chars!", ""},
                 "\n");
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

// Settings for the preloaded library that makes the `open`-th open of the
// file `name` fail, or every read through it.
std::vector<std::string> FaultSettings(const std::string& name, const std::string& setting, int open) {
    return {"LD_PRELOAD=" + kFaultInjection, "ASAN_OPTIONS=verify_asan_link_order=0", "FAULT_PATH=" + name,
            setting + "=" + std::to_string(open)};
}

// Every test runs in a fresh temporary working directory.
using Multidigest = FilesInTempDir;

}  // namespace

TEST_F(Multidigest, WithoutArgumentsPrintsTheUsageText) {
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

TEST_F(Multidigest, ReportsEveryFileInOrder) {
    Write("a.txt", KatMessage(3));
    Write("empty", "");
    Write("big", PatternBytes(1234567));
    const ProcessResult result = RunMultidigest({"a.txt", "empty", "big", "a.txt"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, Report("----=[ a.txt ]=----" + Dashes(59), KatMessage(3), "  3  (00000003) hex") +
                              Report("----=[ empty ]=----" + Dashes(59), "", "  0  (00000000) hex") +
                              Report("----=[ big ]=----" + Dashes(61), PatternBytes(1234567),
                                     "1.234.567  (0012D687) hex") +
                              Report("----=[ a.txt ]=----" + Dashes(59), KatMessage(3), "  3  (00000003) hex"));
}

TEST_F(Multidigest, StopsAtTheFirstNameThatIsNotFound) {
    Write("a", KatMessage(1));
    Write("wild?", "x");
    Write("st*r", "x");
    ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
    const std::string aReport = Report("----=[ a ]=----" + Dashes(63), KatMessage(1), "  1  (00000001) hex");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"a", "missing", "a"}, aReport + Lines({"[!] ERROR: File missing not found. Aborting!"})},
        {{""}, Lines({"[!] ERROR: File  not found. Aborting!"})},
        {{"wild?"}, Lines({"[!] ERROR: File wild? not found. Aborting!"})},
        {{"a", "st*r"}, aReport + Lines({"[!] ERROR: File st*r not found. Aborting!"})},
        {{"dangling"}, Lines({"[!] ERROR: File dangling not found. Aborting!"})},
        {{"-h"}, Lines({"[!] ERROR: File -h not found. Aborting!"})},
    };
    for (const Case& c : cases) {
        const ProcessResult result = RunMultidigest(c.args);
        EXPECT_EQ(result.status, 42) << c.out;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(Multidigest, TrapsAnEntryThatCannotBeReadAndGoesOn) {
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    Write("b", KatMessage(1));
    const ProcessResult result = RunMultidigest({"folder", "fifo", "/dev/null", "b"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              Fatal("----=[ folder ]=----" + Dashes(58), "EFOpenError", "Unable to open file \"folder\"") +
                  Fatal("----=[ fifo ]=----" + Dashes(60), "EFOpenError", "Unable to open file \"fifo\"") +
                  Fatal("----=[ /dev/null ]=----" + Dashes(55), "EFOpenError", "Unable to open file \"/dev/null\"") +
                  Report("----=[ b ]=----" + Dashes(63), KatMessage(1), "  1  (00000001) hex"));
}

TEST_F(Multidigest, TrapsAFileWithoutReadPermission) {
    Write("secret", "hidden");
    ASSERT_EQ(::chmod("secret", 0), 0);
    Write("open", KatMessage(1));
    ProcessOptions options;
    options.unprivileged = true;
    const ProcessResult result = RunMultidigest({"secret", "open"}, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              Fatal("----=[ secret ]=----" + Dashes(58), "EFOpenError", "Unable to open file \"secret\"") +
                  Report("----=[ open ]=----" + Dashes(60), KatMessage(1), "  1  (00000001) hex"));
}

TEST_F(Multidigest, UsesTheWholeOfANameLongerThan255Bytes) {
    const std::string folder(200, 'd');
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string name = folder + "/" + std::string(100, 'f');  // 301 bytes
    Write(name, KatMessage(4));
    const ProcessResult result = RunMultidigest({name});
    EXPECT_EQ(result.status, 0);
    // The title holds the first 248 bytes of the name; the digests read the
    // file by its whole name.
    EXPECT_EQ(result.out,
              Report("----=[ " + folder + "/" + std::string(47, 'f'), KatMessage(4), "  4  (00000004) hex"));
}

// Title lines of names around the 78-column width and the 255-byte cut, on
// standard output that is not a terminal.
TEST_F(Multidigest, FillsTheTitleToTheWidthAndCutsItAt255Bytes) {
    const struct {
        std::size_t nameBytes;
        std::string title;
    } cases[] = {
        {1, "----=[ n ]=----" + Dashes(63)},
        {63, "----=[ " + std::string(63, 'n') + " ]=----" + Dashes(1)},
        {64, "----=[ " + std::string(64, 'n') + " ]=----"},
        {65, "----=[ " + std::string(65, 'n') + " ]=----"},  // longer than the width, not shortened
        {241, "----=[ " + std::string(241, 'n') + " ]=----"},  // exactly 255 bytes
        {242, "----=[ " + std::string(242, 'n') + " ]=---"},
        {250, "----=[ " + std::string(248, 'n')},
    };
    std::vector<std::string> names;
    std::string expected;
    for (const auto& c : cases) {
        names.push_back(Write(std::string(c.nameBytes, 'n'), ""));
        expected += Report(c.title, "", "  0  (00000000) hex");
    }
    const ProcessResult result = RunMultidigest(names);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected);
}

// Terminals around the narrow fallback (below 18 columns), the ordinary
// widths, the warning (from 253 columns) and the cap of the title at 253.
TEST_F(Multidigest, FitsTheTitleToTheTerminal) {
    Write("a", KatMessage(3));
    const struct {
        unsigned short columns;
        std::string title;
        std::string before;
    } cases[] = {
        {0, "----=[ a ]=----" + Dashes(63), ""},  // no width reported: 80 columns
        {1, "----=[ a ]=----" + Dashes(64), ""},
        {10, "----=[ a ]=----" + Dashes(64), ""},
        {17, "----=[ a ]=----" + Dashes(64), ""},
        {18, "----=[ a ]=----" + Dashes(1), ""},
        {19, "----=[ a ]=----" + Dashes(2), ""},
        {80, "----=[ a ]=----" + Dashes(63), ""},
        {120, "----=[ a ]=----" + Dashes(103), ""},
        {252, "----=[ a ]=----" + Dashes(235), ""},
        {253, "----=[ a ]=----" + Dashes(236),
         Warning("WARNING:  Your terminal resolution (width=253) is not supported by this program")},
        {255, "----=[ a ]=----" + Dashes(238),
         Warning("WARNING:  Your terminal resolution (width=255) is not supported by this program")},
        {256, "----=[ a ]=----" + Dashes(238),
         Warning("WARNING:  Your terminal resolution (width=256) is not supported by this program")},
        {300, "----=[ a ]=----" + Dashes(238),
         Warning("WARNING:  Your terminal resolution (width=300) is not supported by this program")},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunOnTerminal(ProgramCommand({kProgram, "a"}), c.columns);
        EXPECT_EQ(result.status, 0) << c.columns;
        EXPECT_EQ(result.out, c.before + Report(c.title, KatMessage(3), "  3  (00000003) hex"))
            << c.columns << " columns";
    }
}

// The size line of files from 0 bytes to just over 4 GiB, around every
// change in the number of digits and of groups. The files are sparse and the
// report is cut after the size line: the preloaded library makes the open
// for the MD5 digest fail, so that nothing is read.
TEST_F(Multidigest, GroupsTheSizeByThousands) {
    const struct {
        long long size;
        const char* text;
    } cases[] = {
        {0, "  0  (00000000) hex"},
        {1, "  1  (00000001) hex"},
        {12, " 12  (0000000C) hex"},
        {99, " 99  (00000063) hex"},
        {100, "100  (00000064) hex"},
        {999, "999  (000003E7) hex"},
        {1000, "1.000  (000003E8) hex"},
        {1001, "1.001  (000003E9) hex"},
        {9999, "9.999  (0000270F) hex"},
        {10000, "10.000  (00002710) hex"},
        {99999, "99.999  (0001869F) hex"},
        {100000, "100.000  (000186A0) hex"},
        {123456, "123.456  (0001E240) hex"},
        {999999, "999.999  (000F423F) hex"},
        {1000000, "1.000.000  (000F4240) hex"},
        {9999999, "9.999.999  (0098967F) hex"},
        {10000000, "10.000.000  (00989680) hex"},
        {99999999, "99.999.999  (05F5E0FF) hex"},
        {100000000, "100.000.000  (05F5E100) hex"},
        {123456789, "123.456.789  (075BCD15) hex"},
        {999999999, "999.999.999  (3B9AC9FF) hex"},
        {1000000000, "1.000.000.000  (3B9ACA00) hex"},
        {2147483647, "2.147.483.647  (7FFFFFFF) hex"},
        {2147483648, "2.147.483.648  (80000000) hex"},
        {4294967295, "4.294.967.295  (FFFFFFFF) hex"},
        {4294967296, "4.294.967.296  (100000000) hex"},
    };
    Write("f", "");
    ProcessOptions options;
    options.environment = FaultSettings("f", "FAULT_OPEN_FAILS", 2);
    for (const auto& c : cases) {
        ASSERT_EQ(::truncate("f", c.size), 0);
        const ProcessResult result = RunMultidigest({"f"}, options);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out,
                  Lines({"----=[ f ]=----" + Dashes(63), std::string("Filesize       ") + c.text, "",
                         ">>>>>> FATAL:  EFOpenError error raised, with message: Unable to open file \"f\"", ""}))
            << c.size;
    }
}

// Whole reports of files around the block sizes (64 and 128 bytes), the SHA-3
// rates (72 to 168 bytes), the 4096-byte piece of SHA-1 and SHA-2, and the
// pieces of about 1 MiB of MD5 and SHA-3.
TEST_F(Multidigest, ReportsFilesAtBlockAndPieceBoundaries) {
    const struct {
        std::size_t size;
        const char* text;
    } cases[] = {
        {1, "  1  (00000001) hex"},           {55, " 55  (00000037) hex"},
        {56, " 56  (00000038) hex"},          {63, " 63  (0000003F) hex"},
        {64, " 64  (00000040) hex"},          {65, " 65  (00000041) hex"},
        {71, " 71  (00000047) hex"},          {72, " 72  (00000048) hex"},
        {103, "103  (00000067) hex"},         {104, "104  (00000068) hex"},
        {111, "111  (0000006F) hex"},         {112, "112  (00000070) hex"},
        {127, "127  (0000007F) hex"},         {128, "128  (00000080) hex"},
        {129, "129  (00000081) hex"},         {135, "135  (00000087) hex"},
        {136, "136  (00000088) hex"},         {143, "143  (0000008F) hex"},
        {144, "144  (00000090) hex"},         {167, "167  (000000A7) hex"},
        {168, "168  (000000A8) hex"},         {255, "255  (000000FF) hex"},
        {4095, "4.095  (00000FFF) hex"},      {4096, "4.096  (00001000) hex"},
        {4097, "4.097  (00001001) hex"},      {8192, "8.192  (00002000) hex"},
        {1048464, "1.048.464  (000FFF90) hex"}, {1048488, "1.048.488  (000FFFA8) hex"},
        {1048528, "1.048.528  (000FFFD0) hex"}, {1048536, "1.048.536  (000FFFD8) hex"},
        {1048560, "1.048.560  (000FFFF0) hex"}, {1048575, "1.048.575  (000FFFFF) hex"},
        {1048576, "1.048.576  (00100000) hex"}, {1048577, "1.048.577  (00100001) hex"},
    };
    std::vector<std::string> names;
    std::string expected;
    for (const auto& c : cases) {
        // Names of eight bytes ("f" and seven digits): every title has 56 dashes.
        char name[16];
        std::snprintf(name, sizeof name, "f%07zu", c.size);
        const std::string contents = c.size <= 255 ? KatMessage(c.size) : PatternBytes(c.size);
        names.push_back(Write(name, contents));
        expected += Report("----=[ " + std::string(name) + " ]=----" + Dashes(56), contents, c.text);
    }
    const ProcessResult result = RunMultidigest(names);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected);
}

// A failure in the middle of a report, injected by a preloaded library that
// makes the n-th open of the file fail, or every read through it: the lines
// printed before the failing digest stay, the trap follows, the run goes on.
TEST_F(Multidigest, TrapsAFailureInAnyDigestAndKeepsTheLinesBefore) {
    const std::string contents = KatMessage(200);
    Write("a", contents);
    Write("b", KatMessage(5));
    const std::string fullA = Report("----=[ a ]=----" + Dashes(63), contents, "200  (000000C8) hex");
    const std::string reportB = Report("----=[ b ]=----" + Dashes(63), KatMessage(5), "  5  (00000005) hex");

    // The file is opened once for its size, then once per digest: MD5 (2),
    // SHA-1 (3), the six SHA-2 sizes (4 to 9), the eleven SHA-3 members (10
    // to 20). The section lines stand before the first digest of a section.
    auto linesBefore = [&](int open) {
        const int kept = open <= 3 ? open : open <= 9 ? open + 1 : open + 2;
        std::size_t end = 0;
        for (int line = 0; line < kept; ++line) end = fullA.find("\r\n", end) + 2;
        return fullA.substr(0, end);
    };
    struct Case {
        const char* setting;
        int open;
        std::string className, message;
    };
    const std::string openError = "Unable to open file \"a\"";
    const std::string readError = "Unable to read file \"a\": Input/output error";
    const Case cases[] = {
        {"FAULT_OPEN_FAILS", 1, "EFOpenError", openError},  {"FAULT_OPEN_FAILS", 2, "EFOpenError", openError},
        {"FAULT_OPEN_FAILS", 3, "EFOpenError", openError},  {"FAULT_OPEN_FAILS", 4, "EFOpenError", openError},
        {"FAULT_OPEN_FAILS", 9, "EFOpenError", openError},  {"FAULT_OPEN_FAILS", 10, "EFOpenError", openError},
        {"FAULT_OPEN_FAILS", 20, "EFOpenError", openError}, {"FAULT_READ_FAILS", 2, "EReadError", readError},
        {"FAULT_READ_FAILS", 5, "EReadError", readError},   {"FAULT_READ_FAILS", 14, "EReadError", readError},
    };
    for (const Case& c : cases) {
        ProcessOptions options;
        options.environment = FaultSettings("a", c.setting, c.open);
        const ProcessResult result = RunMultidigest({"a", "b"}, options);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, linesBefore(c.open) +
                                  Lines({"", ">>>>>> FATAL:  " + c.className + " error raised, with message: " + c.message,
                                         ""}) +
                                  reportB)
            << c.setting << "=" << c.open;
    }
}
