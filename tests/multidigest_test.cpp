// multidigest end to end: the built program on temporary files, standard
// output, standard error and exit status compared byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cctype>
#include <cstdio>
#include <unistd.h>

#include <map>
#include <stdexcept>

#include "digest/sha3.h"
#include "support/oracle.h"
#include "support/process.h"
#include "support/vector_file.h"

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

// Digests of the Keccak submission variants (Keccak224 to Keccak512, and
// the first 32 bytes of Keccak_b's output) of the whole-byte messages of the
// known-answer files, by message.
const std::map<std::string, std::vector<std::string>>& KeccakAnswers() {
    static const auto answers = [] {
        std::map<std::string, std::vector<std::string>> byMessage;
        const std::pair<const char*, const char*> files[] = {
            {"keccak/ShortMsgKAT_224.txt", "MD"}, {"keccak/ShortMsgKAT_256.txt", "MD"},
            {"keccak/ShortMsgKAT_384.txt", "MD"}, {"keccak/ShortMsgKAT_512.txt", "MD"},
            {"keccak/Keccak_b_r1024c576_derived.txt", "Squeezed"},
        };
        for (const auto& [file, field] : files) {
            for (const VectorRecord& record : LoadVectorFile(file)) {
                const std::size_t bits = std::stoul(record.at("Len"));
                if (bits % 8 != 0) continue;
                std::string message = HexToBytes(record.at("Msg"));
                message.resize(bits / 8);
                byMessage[message].push_back(Upper(record.at(field)).substr(0, 128));
            }
        }
        return byMessage;
    }();
    return answers;
}

// The known-answer message of `bytes` bytes (0 to 255).
std::string KatMessage(std::size_t bytes) {
    for (const auto& [message, digests] : KeccakAnswers()) {
        if (message.size() == bytes) return message;
    }
    throw std::runtime_error("no known-answer message of " + std::to_string(bytes) + " bytes");
}

std::vector<std::string> KeccakLines(const std::string& contents) {
    std::vector<std::string> digests;
    auto known = KeccakAnswers().find(contents);
    if (known != KeccakAnswers().end() && known->second.size() == 5) {
        digests = known->second;
        digests[4].resize(64);
    } else {
        // Messages longer than the known answers: the library's one-shot
        // digest, itself checked against those answers by the unit tests,
        // so that here the file path is compared with the memory path.
        using digest::TKeccakHashSize;
        for (TKeccakHashSize size : {TKeccakHashSize::Keccak224, TKeccakHashSize::Keccak256,
                                     TKeccakHashSize::Keccak384, TKeccakHashSize::Keccak512,
                                     TKeccakHashSize::Keccak_b}) {
            digests.push_back(digest::SHA3ToStr(digest::MemorySHA3(size, contents.data(), contents.size(), 256)));
        }
    }
    return {"Keccak224      " + digests[0], "Keccak256      " + digests[1], "Keccak384      " + digests[2],
            "Keccak512      " + digests[3], "Keccak_b       " + digests[4]};
}

// The 24-line report of a readable file; `size` is the size value as printed.
std::string Report(const std::string& name, const std::string& contents, const std::string& size,
                   std::size_t width = 78) {
    auto hex = [&](const char* algorithm) { return Upper(OpenSslHex(algorithm, contents)); };
    std::vector<std::string> lines = {
        Title(name, width),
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
    };
    for (const std::string& line : KeccakLines(contents)) lines.push_back(line);
    lines.push_back("SHA3_224       " + hex("SHA3-224"));
    lines.push_back("SHA3_256       " + hex("SHA3-256"));
    lines.push_back("SHA3_384       " + hex("SHA3-384"));
    lines.push_back("SHA3_512       " + hex("SHA3-512"));
    lines.push_back("SHAKE128       " + Upper(OpenSslXofHex("SHAKE128", contents, 32)));
    lines.push_back("SHAKE256       " + Upper(OpenSslXofHex("SHAKE256", contents, 32)));
    lines.push_back("");
    return Lines(lines);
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
    const std::string a = dir.Write("a.txt", KatMessage(3));
    const std::string empty = dir.Write("empty", "");
    const std::string big = dir.Write("big", PatternBytes(1234567));
    const ProcessResult result = RunMultidigest({a, empty, big, a});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, Report(a, KatMessage(3), "  3  (00000003) hex") +
                              Report(empty, "", "  0  (00000000) hex") +
                              Report(big, PatternBytes(1234567), "1.234.567  (0012D687) hex") +
                              Report(a, KatMessage(3), "  3  (00000003) hex"));
}

TEST(Multidigest, StopsAtTheFirstNameThatIsNotFound) {
    TempDir dir;
    const std::string a = dir.Write("a", KatMessage(1));
    const std::string wild = dir.Write("wild?", "x");
    const std::string star = dir.Write("st*r", "x");
    ASSERT_EQ(::symlink((dir.path() + "/nowhere").c_str(), (dir.path() + "/dangling").c_str()), 0);
    const std::string aReport = Report(a, KatMessage(1), "  1  (00000001) hex");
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
    const std::string b = dir.Write("b", KatMessage(1));
    const ProcessResult result = RunMultidigest({dir.path(), fifo, "/dev/null", b});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              Fatal(dir.path(), "EFOpenError", "Unable to open file \"" + dir.path() + "\"") +
                  Fatal(fifo, "EFOpenError", "Unable to open file \"" + fifo + "\"") +
                  Fatal("/dev/null", "EFOpenError", "Unable to open file \"/dev/null\"") +
                  Report(b, KatMessage(1), "  1  (00000001) hex"));
}

TEST(Multidigest, TrapsAFileWithoutReadPermission) {
    TempDir dir;
    const std::string secret = dir.Write("secret", "hidden");
    ASSERT_EQ(::chmod(secret.c_str(), 0), 0);
    const std::string open = dir.Write("open", KatMessage(1));
    ProcessOptions options;
    options.unprivileged = true;
    const ProcessResult result = RunMultidigest({secret, open}, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, Fatal(secret, "EFOpenError", "Unable to open file \"" + secret + "\"") +
                              Report(open, KatMessage(1), "  1  (00000001) hex"));
}

TEST(Multidigest, UsesTheWholeOfANameLongerThan255Bytes) {
    TempDir dir;
    const std::string folder = dir.path() + "/" + std::string(200, 'd');
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string name = folder + "/" + std::string(100, 'f');
    dir.Write(name.substr(dir.path().size() + 1), KatMessage(4));
    ASSERT_GT(name.size(), 300u);
    const ProcessResult result = RunMultidigest({name});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Report(name, KatMessage(4), "  4  (00000004) hex"));
    EXPECT_EQ(Title(name).size(), 255u);
}

TEST(Multidigest, FitsTheTitleToTheTerminal) {
    TempDir dir;
    const std::string a = dir.Write("a", KatMessage(3));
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
        EXPECT_EQ(result.out, c.before + Report(a, KatMessage(3), "  3  (00000003) hex", c.titleWidth))
            << c.columns << " columns";
    }
}

// Whole reports of files around the block sizes (64 and 128 bytes), the SHA-3
// rates (72 to 168 bytes), the 4096-byte piece of SHA-1 and SHA-2, and the
// pieces of about 1 MiB of MD5 and SHA-3.
TEST(Multidigest, ReportsFilesAtBlockAndPieceBoundaries) {
    auto sizeText = [](std::size_t size) {
        const std::string plain = std::to_string(size);
        std::string digits;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (i != 0 && (plain.size() - i) % 3 == 0) digits += '.';
            digits += plain[i];
        }
        if (digits.size() < 3) digits = std::string(3 - digits.size(), ' ') + digits;
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08zX", size);
        return digits + "  (" + hex + ") hex";
    };
    TempDir dir;
    std::vector<std::string> names;
    std::string expected;
    auto add = [&](const std::string& contents) {
        names.push_back(dir.Write("f" + std::to_string(contents.size()), contents));
        expected += Report(names.back(), contents, sizeText(contents.size()));
    };
    for (std::size_t size : {1, 55, 56, 63, 64, 65, 71, 72, 103, 104, 111, 112, 127, 128, 129, 135, 136,
                             143, 144, 167, 168, 255}) {
        add(KatMessage(size));
    }
    for (std::size_t size : {4095, 4096, 4097, 8192, 1048464, 1048488, 1048528, 1048536, 1048560,
                             1048575, 1048576, 1048577}) {
        add(PatternBytes(size));
    }
    const ProcessResult result = RunMultidigest(names);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected);
}

// A failure in the middle of a report, injected by a preloaded library that
// makes the n-th open of the file fail, or every read through it: the lines
// printed before the failing digest stay, the trap follows, the run goes on.
TEST(Multidigest, TrapsAFailureInAnyDigestAndKeepsTheLinesBefore) {
    TempDir dir;
    const std::string contents = KatMessage(200);
    const std::string a = dir.Write("a", contents);
    const std::string b = dir.Write("b", KatMessage(5));
    const std::string fullA = Report(a, contents, "200  (000000C8) hex");
    const std::string reportB = Report(b, KatMessage(5), "  5  (00000005) hex");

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
    const std::string openError = "Unable to open file \"" + a + "\"";
    const std::string readError = "Unable to read file \"" + a + "\": Input/output error";
    const Case cases[] = {
        {"FAULT_OPEN_FAILS", 1, "EFOpenError", openError},  {"FAULT_OPEN_FAILS", 2, "EFOpenError", openError},
        {"FAULT_OPEN_FAILS", 3, "EFOpenError", openError},  {"FAULT_OPEN_FAILS", 4, "EFOpenError", openError},
        {"FAULT_OPEN_FAILS", 9, "EFOpenError", openError},  {"FAULT_OPEN_FAILS", 10, "EFOpenError", openError},
        {"FAULT_OPEN_FAILS", 20, "EFOpenError", openError}, {"FAULT_READ_FAILS", 2, "EReadError", readError},
        {"FAULT_READ_FAILS", 5, "EReadError", readError},   {"FAULT_READ_FAILS", 14, "EReadError", readError},
    };
    for (const Case& c : cases) {
        ProcessOptions options;
        options.environment = {"LD_PRELOAD=" FAULT_INJECTION_LIB, "ASAN_OPTIONS=verify_asan_link_order=0",
                               "FAULT_PATH=" + a, std::string(c.setting) + "=" + std::to_string(c.open)};
        const ProcessResult result = RunMultidigest({a, b}, options);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, linesBefore(c.open) +
                                  Lines({"", ">>>>>> FATAL:  " + c.className + " error raised, with message: " + c.message,
                                         ""}) +
                                  reportB)
            << c.setting << "=" << c.open;
    }
}
