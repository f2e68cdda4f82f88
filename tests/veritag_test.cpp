// veritag: the option scanner in-process, and the built program end to end
// on temporary files, its standard output, standard error and exit status
// compared byte for byte. GNU md5sum serves as a peer for the list format,
// escaped lines included.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/files_fixture.h"
#include "support/memory_faults.h"
#include "support/oracle.h"
#include "support/process.h"
#include "veritag/option_scanner.h"
#include "veritag/veritag.h"

using namespace testing_support;

namespace {

// The program heads its messages with the name it was invoked by, so expected messages start with
// this path (see Message).
const std::string kProgram = ProgramPath(VERITAG_BIN);
const std::string kMd5sum = "/usr/bin/md5sum";
// The value the Md5 helper is asserted to give for empty text before the list tests rely on that
// helper.
const std::string kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";
// The backslash in front of an escaped list line.
const std::string kEscape = "\\";

// Called with arguments and optional ProcessOptions, it runs the built program and returns its
// exit status, standard output and standard error.
const Program RunVeritag(VERITAG_BIN);

// Runs the system md5sum with the same arguments, a second implementation of the list format to
// compare against.
ProcessResult RunMd5sum(const std::vector<std::string>& args) {
    std::vector<std::string> argv{kMd5sum};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv);
}

// Expected digests come from OpenSSL, not from veritag, so a wrong digest in veritag cannot also
// make the expectation wrong.
std::string Md5(const std::string& contents) { return OpenSslHex("MD5", contents); }

// One digest-list entry of `contents` under `name`.
std::string Entry(const std::string& contents, const std::string& name, bool binary = false) {
    // A text entry is digest, two spaces, name; a binary one puts " *" between digest and name.
    return Md5(contents) + (binary ? " *" : "  ") + name + "\n";
}

std::string Message(const std::string& text) { return kProgram + ": " + text + "\n"; }

// The form of a message about a file that cannot be opened: the name, the system's error text, and
// no program name in front.
std::string SystemError(const std::string& name, int error) { return name + ": " + std::strerror(error) + "\n"; }

const std::string kUsageBody =
    "\n"
    "usage: veritag [-bv] [-c [file]] | [file...]\n"
    "Generates or checks MD5 Message Digests\n"
    "    -c  check message digests (default is generate)\n"
    "    -v  verbose, print file names when checking\n"
    "    -b  read files in binary mode\n"
    "The input for -c should be the list of message digests and file names\n"
    "that is printed on stdout by this program when it generates digests.\n"
    "Example:\t./veritag.exe -bvc sundry.md5 2> results.txt; grep -v OK  results.txt\n";

using VeritagFiles = FilesInTempDir;

// One row of the scanner table: the arguments after the program name, each call's result with its
// optarg up to and including the -1 that ends scanning, the optind left afterwards, and the exact
// text written to the error stream.
struct Scan {
    std::vector<std::string> args;                   // after the program name
    std::vector<std::pair<int, std::string>> calls;  // results and optarg, up to -1
    int optind;
    std::string messages;
};

}  // namespace

TEST(ScanOption, FollowsTheGetoptConventionWithItsOwnErrorResult) {
    // Rows cover grouped flags; a stop at the first operand, where optind 3 points at "file" and
    // leaves "-c" unscanned; "--" consumed; a lone "-" or "+" taken as an operand; and "+word"
    // read as option '+' with argument "word". They also cover an argument attached or in the next
    // word, and the error result 0 for a missing argument or an illegal character, ':' included.
    const Scan scans[] = {
        {{"-bvc", "list"}, {{'b', ""}, {'v', ""}, {'c', ""}, {-1, ""}}, 2, ""},
        {{"-b", "-v", "file", "-c"}, {{'b', ""}, {'v', ""}, {-1, ""}}, 3, ""},
        {{"-b", "--", "-v"}, {{'b', ""}, {-1, ""}}, 3, ""},
        {{"-", "-b"}, {{-1, ""}}, 1, ""},
        {{"+", "-b"}, {{-1, ""}}, 1, ""},
        {{}, {{-1, ""}}, 1, ""},
        {{"+word", "-b"}, {{'+', "word"}, {'b', ""}, {-1, ""}}, 3, ""},
        {{"-pvalue", "f"}, {{'p', "value"}, {-1, ""}}, 2, ""},
        {{"-bp", "value", "f"}, {{'b', ""}, {'p', "value"}, {-1, ""}}, 3, ""},
        {{"-bp"}, {{'b', ""}, {0, ""}, {-1, ""}}, 2, "prog: option requires an argument -- p\n"},
        {{"-x:b", "f"}, {{0, ""}, {0, ""}, {'b', ""}, {-1, ""}}, 2,
         "prog: illegal option -- x\nprog: illegal option -- :\n"},
        {{"-bx"}, {{'b', ""}, {0, ""}, {-1, ""}}, 2, "prog: illegal option -- x\n"},
    };
    for (const Scan& scan : scans) {
        std::vector<std::string> words{"prog"};
        words.insert(words.end(), scan.args.begin(), scan.args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::FILE* messages = std::tmpfile();
        ASSERT_NE(messages, nullptr);
        veritag::OptionScanner scanner;
        scanner.errors = messages;
        std::vector<std::pair<int, std::string>> calls;
        // At most two calls beyond the expected count, so a scanner that never returns -1 gives a
        // mismatch instead of looping forever.
        for (std::size_t i = 0; i < scan.calls.size() + 2; ++i) {
            const int result =
                scanner.scan_option(static_cast<int>(words.size()), argv.data(), veritag::kOptionString);
            // optarg is recorded only for a successful option; for the error result and -1 it is
            // recorded as empty, whatever the scanner left in it.
            calls.emplace_back(result, result > 0 && scanner.optarg != nullptr ? scanner.optarg : "");
            if (result == -1) break;
        }
        // 256 bytes exceeds every expected message text; the string is cut to what fread returned.
        std::string written(256, '\0');
        std::rewind(messages);
        written.resize(std::fread(written.data(), 1, written.size(), messages));
        std::fclose(messages);
        const std::string label = ::testing::PrintToString(scan.args);
        EXPECT_EQ(calls, scan.calls) << label;
        EXPECT_EQ(scanner.optind, scan.optind) << label;
        EXPECT_EQ(written, scan.messages) << label;
    }
}

TEST(ScanOption, StaysSilentWhenOpterrIsZero) {
    // With opterr zero, "-x" and "-p" without its argument still return 0, but nothing reaches the
    // error stream, which ftell shows by staying at 0.
    char prog[] = "prog", word[] = "-x", last[] = "-p";
    char* argv[] = {prog, word, last, nullptr};
    std::FILE* messages = std::tmpfile();
    ASSERT_NE(messages, nullptr);
    veritag::OptionScanner scanner;
    scanner.errors = messages;
    scanner.opterr = 0;
    EXPECT_EQ(scanner.scan_option(3, argv, veritag::kOptionString), 0);
    EXPECT_EQ(scanner.scan_option(3, argv, veritag::kOptionString), 0);
    EXPECT_EQ(scanner.scan_option(3, argv, veritag::kOptionString), -1);
    EXPECT_EQ(std::ftell(messages), 0);
    std::fclose(messages);
}

TEST(Veritag, EndsWithTheUsageTextForEveryOptionItDoesNotRun) {
    TempDir dir;
    const std::string a = dir.Write("a", "a");
    // -h, -p with or without its argument, and "+x" all end in the usage text, as does -c given
    // more than one list.
    const struct {
        std::vector<std::string> args;
        std::string before;
    } cases[] = {
        {{"-h"}, ""},
        {{"-bh", a}, ""},
        {{"-x", a}, Message("illegal option -- x")},
        {{"-bv:", a}, Message("illegal option -- :")},
        {{"-p"}, Message("option requires an argument -- p")},
        {{"-p", "arg", a}, ""},
        {{"-parg"}, ""},
        {{"+x", a}, ""},
        {{"-c", a, a}, ""},
        {{"-vc", "-b", a, a}, ""},
    };
    // Each case exits with 2 and writes nothing to standard output; standard error holds the
    // case's error message, if any, then "(md5/linux) ", a revision that must not be empty, a
    // newline and kUsageBody.
    for (const auto& c : cases) {
        const ProcessResult result = RunVeritag(c.args);
        const std::string label = ::testing::PrintToString(c.args);
        EXPECT_EQ(result.status, 2) << label;
        EXPECT_EQ(result.out, "") << label;
        ASSERT_EQ(result.err.substr(0, c.before.size()), c.before) << label;
        const std::string usage = result.err.substr(c.before.size());
        const std::string head = "(md5/linux) ";
        ASSERT_EQ(usage.substr(0, head.size()), head) << label;
        const std::size_t firstEnd = usage.find('\n');
        ASSERT_NE(firstEnd, std::string::npos) << label;
        EXPECT_GT(firstEnd, head.size()) << "a revision follows the head";
        EXPECT_EQ(usage.substr(firstEnd + 1), kUsageBody) << label;
    }
}

TEST_F(VeritagFiles, GeneratesOneListLinePerFileInCommandLineOrder) {
    const std::string big = PatternBytes(3 * 1024 + 1);
    Write("a", "abc");
    Write("empty", "");
    Write("big", big);
    Write("with space", "x\r\ny");
    Write("-b", "named like an option");
    Write("-", "dash");
    Write("+", "plus");
    Write("-v", "vee");
    // "a" appears twice to show that a repeated name gets a line each time.
    const std::vector<std::string> names{"a", "empty", "big", "with space", "a"};
    std::string text, binary;
    for (const auto& name : names) {
        // Picks the contents written for each listed name, so the expected entries digest the same
        // bytes.
        const std::string contents = name == "a" ? "abc" : name == "big" ? big : name == "empty" ? "" : "x\r\ny";
        text += Entry(contents, name);
        binary += Entry(contents, name, true);
    }
    // Anchors the Md5 helper to a fixed digest before the expectations depend on it.
    ASSERT_EQ(Entry("", "empty"), kEmptyDigest + "  empty\n");
    // Option scanning stops at the first operand, so "-b" after "a" is a file name, as is every
    // name after "--"; "+" and "-" alone are names too; -b switches every line to the " *" form,
    // and -v changes nothing when generating.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {names, text},
        {{"-b", "a", "empty", "big", "with space", "a"}, binary},
        {{"--", "-b"}, Entry("named like an option", "-b")},
        {{"-b", "--", "-b", "-"}, Entry("named like an option", "-b", true) + Entry("dash", "-", true)},
        {{"a", "-b"}, Entry("abc", "a") + Entry("named like an option", "-b")},
        {{"-vv", "a"}, Entry("abc", "a")},
        {{"+", "-v"}, Entry("plus", "+") + Entry("vee", "-v")},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunVeritag(c.args);
        EXPECT_EQ(result.status, 0) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out);
    }
}

TEST(Veritag, DigestsStandardInputAsABareLine) {
    const std::string big = PatternBytes(100000);
    const struct {
        std::vector<std::string> args;
        std::string input;
    } cases[] = {{{}, ""}, {{}, "abc"}, {{"-b"}, "abc"}, {{"-bv"}, big}, {{"--"}, "a\r\n"}};
    for (const auto& c : cases) {
        ProcessOptions options;
        options.input = c.input;
        const ProcessResult result = RunVeritag(c.args, options);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, Md5(c.input) + "\n") << c.input.size() << " bytes";
    }
}

TEST_F(VeritagFiles, ReportsFilesItCannotOpenOrReadAndGoesOn) {
    Write("a", "a");
    Write("b", "b");
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    // A missing file gets the name-and-error form; the directory gets a program-headed read error
    // followed by the text of ENOENT on its own line; the empty name yields neither a line nor a
    // message. The files after each are still listed, and any such failure makes the status 2.
    const ProcessResult result = RunVeritag({"missing", "a", "folder", "", "b"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, Entry("a", "a") + Entry("b", "b"));
    EXPECT_EQ(result.err, SystemError("missing", ENOENT) + Message("error reading folder") +
                              std::strerror(ENOENT) + "\n");
}

TEST_F(VeritagFiles, ReportsAFileWithoutReadPermission) {
    Write("secret", "hidden");
    // A privileged process may read a file of mode 0, so the run asks for an unprivileged one; the
    // file then fails with EACCES and the next one is still listed.
    ASSERT_EQ(::chmod("secret", 0), 0);
    Write("open", "x");
    ProcessOptions options;
    options.unprivileged = true;
    const ProcessResult result = RunVeritag({"-b", "secret", "open"}, options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, Entry("x", "open", true));
    EXPECT_EQ(result.err, SystemError("secret", EACCES));
}

TEST_F(VeritagFiles, WritesTheSameListsAsMd5sumAndEachAcceptsTheOther) {
    Write("a", "abc");
    Write("empty", "");
    Write("big", PatternBytes(5000));
    Write("two words", "spaced");
    Write(" lead", "leading space");
    // Names holding a newline, which both write escaped.
    Write("n\nl", "newline");
    Write("n\\\nl", "backslash and newline");
    const std::vector<std::string> names{"a", "empty", "big", "two words", " lead", "n\nl", "n\\\nl"};
    // Both modes run through both programs, and then each program checks the list the other wrote.
    for (const bool binary : {false, true}) {
        std::vector<std::string> args = names;
        if (binary) args.insert(args.begin(), "-b");
        const ProcessResult ours = RunVeritag(args);
        const ProcessResult peer = RunMd5sum(args);
        ASSERT_EQ(peer.status, 0);
        EXPECT_EQ(ours.status, 0);
        EXPECT_EQ(ours.err, "");
        EXPECT_EQ(ours.out, peer.out) << "binary " << binary;
        // Preceded by "\n", so the match must start a line: the entry for "n\nl" begins with a
        // backslash and shows the newline in its name as "\n".
        EXPECT_NE(ours.out.find("\n\\" + Md5("newline") + (binary ? " *" : "  ") + "n\\nl\n"), std::string::npos);

        Write("ours.md5", ours.out);
        const ProcessResult peerCheck = RunMd5sum({"-c", "ours.md5"});
        EXPECT_EQ(peerCheck.status, 0);
        // md5sum prints an escaped name in its escaped form, with the leading backslash.
        EXPECT_EQ(peerCheck.out,
                  "a: OK\nempty: OK\nbig: OK\ntwo words: OK\n lead: OK\n\\n\\nl: OK\n\\n\\\\\\nl: OK\n");

        Write("peer.md5", peer.out);
        const ProcessResult ourCheck = RunVeritag({"-vc", "peer.md5"});
        EXPECT_EQ(ourCheck.status, 0);
        EXPECT_EQ(ourCheck.out, "");
        // veritag reports checks on standard error with names unescaped and padded to 14 columns
        // plus one space: "n\nl" has 3 characters, so 11 of padding and 1 separator give 12
        // spaces.
        EXPECT_EQ(ourCheck.err, "a              OK\nempty          OK\nbig            OK\n"
                                "two words      OK\n lead          OK\nn\nl" + std::string(12, ' ') + "OK\nn\\\nl" +
                                std::string(11, ' ') + "OK\n");
    }
}

// Only a newline makes a name escaped: a name with a backslash or a carriage
// return but no newline is written as it always was, so that a list of such
// names reads the same as before (in older readers too), where md5sum
// escapes it. A name with a newline has only its backslashes and newlines
// escaped; a carriage return in it stays as it is, where md5sum writes
// "\r". Either reader takes the other's list, and veritag reads md5sum's
// "\\", "\n" and "\r".
TEST_F(VeritagFiles, EscapesOnlyNamesHoldingANewlineAndReadsMd5sumsEscapes) {
    Write("b\\s", "B");
    Write("r\rx", "R");
    Write("c\r\nl", "C");
    Write("\\lead", "L");
    const std::vector<std::string> names{"b\\s", "r\rx", "c\r\nl", "\\lead"};
    const ProcessResult ours = RunVeritag(names);
    EXPECT_EQ(ours.status, 0);
    EXPECT_EQ(ours.err, "");
    // Only "c\r\nl" holds a newline, so only its line starts with a backslash, and in it the
    // newline becomes "\n" while the carriage return stays raw.
    EXPECT_EQ(ours.out, Md5("B") + "  b\\s\n" + Md5("R") + "  r\rx\n" + kEscape + Md5("C") + "  c\r\\nl\n" + Md5("L") +
                            "  \\lead\n");
    const ProcessResult peer = RunMd5sum(names);
    ASSERT_EQ(peer.status, 0);
    // md5sum escapes all four names: backslashes as "\\" and the carriage return as "\r".
    EXPECT_EQ(peer.out, kEscape + Md5("B") + "  b\\\\s\n" + kEscape + Md5("R") + "  r\\rx\n" + kEscape + Md5("C") +
                            "  c\\r\\nl\n" + kEscape + Md5("L") + "  \\\\lead\n");

    Write("ours.md5", ours.out);
    const ProcessResult peerCheck = RunMd5sum({"-c", "ours.md5"});
    EXPECT_EQ(peerCheck.status, 0);
    // md5sum shows the one escaped name in its escaped form and the rest as they are.
    EXPECT_EQ(peerCheck.out, "b\\s: OK\nr\rx: OK\n\\c\\r\\nl: OK\n\\lead: OK\n");

    Write("peer.md5", peer.out);
    const ProcessResult ourCheck = RunVeritag({"-vc", "peer.md5"});
    EXPECT_EQ(ourCheck.status, 0);
    EXPECT_EQ(ourCheck.out, "");
    // Each name padded to 14 columns, then a space.
    EXPECT_EQ(ourCheck.err, "b\\s" + std::string(12, ' ') + "OK\nr\rx" + std::string(12, ' ') + "OK\nc\r\nl" +
                                std::string(11, ' ') + "OK\n\\lead" + std::string(10, ' ') + "OK\n");

    // A file changed since md5sum listed it fails the check.
    Write("c\r\nl", "changed");
    // Without -v only the failure line is written, and one failed entry makes the status 1.
    const ProcessResult changed = RunVeritag({"-c", "peer.md5"});
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(changed.out, "");
    EXPECT_EQ(changed.err, Message("MD5 check failed for 'c\r\nl'"));
}

TEST_F(VeritagFiles, ChecksItsOwnListFromAFileOrStandardInput) {
    Write("one", "1");
    Write("a name of twenty ch", "20");
    Write("x", "");
    const ProcessResult list = RunVeritag({"one", "a name of twenty ch", "x"});
    ASSERT_EQ(list.status, 0);
    Write("list", list.out);
    // "a name of twenty ch" has 19 characters, so it widens the column to 19, is followed by one
    // space, and "x" after it is padded to 19 as well.
    const std::string verbose = "one            OK\na name of twenty ch OK\nx                   OK\n";
    // -c with no operand reads the list from standard input; -v may come before or after -c or be
    // grouped with -b, "--" may precede the list, and nothing goes to standard output.
    const struct {
        std::vector<std::string> args;
        bool fromStdin;
        std::string err;
    } cases[] = {
        {{"-c", "list"}, false, ""},
        {{"-vc", "list"}, false, verbose},
        {{"-c", "-v", "list"}, false, verbose},
        {{"-bcv", "--", "list"}, false, verbose},
        {{"-c"}, true, ""},
        {{"-vc"}, true, verbose},
    };
    for (const auto& c : cases) {
        ProcessOptions options;
        if (c.fromStdin) options.input = list.out;
        const ProcessResult result = RunVeritag(c.args, options);
        EXPECT_EQ(result.status, 0) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err) << ::testing::PrintToString(c.args);
    }
}

TEST_F(VeritagFiles, ReportsEachEntryAndRanksTheExitStatuses) {
    Write("same", "same");
    Write("changed", "new contents");
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    const std::string same = Entry("same", "same");
    // Listed in binary form with the digest of other contents, so the check of "changed" fails.
    const std::string changed = Md5("old contents") + " *changed\n";
    // Entries for a name that does not exist and for a directory; their listed digests are never
    // compared.
    const std::string missing = Entry("", "missing");
    const std::string folder = Entry("", "folder");
    // The digest after "Original MD5=" is that of the file's present contents; the one after
    // "changed to MD5=" is the listed one.
    const std::string failedLines =
        "FAILED\n\tOriginal MD5=" + Md5("new contents") + " changed to MD5=" + Md5("old contents") + "\n";
    // Statuses rank 0 for all matched, 1 for a mismatch, 2 when an entry could not be opened or
    // read (even with a mismatch), and 3 when nothing was checked. The verbose summary counts only
    // digested entries, so with one missing and one unreadable entry it reads "1 of 1". Without -v
    // no summary follows the failure line, and blank lines pass without a message.
    const struct {
        std::string list;
        bool verbose;
        int status;
        std::string err;
    } cases[] = {
        {same, false, 0, ""},
        {same + changed, false, 1, Message("MD5 check failed for 'changed'")},
        {same + changed, true, 1,
         "same           OK\nchanged        " + failedLines + Message("1 of 2 file(s) failed MD5 check")},
        {changed + missing, false, 2, Message("MD5 check failed for 'changed'") + Message("can't open missing")},
        {missing + changed + folder, true, 2,
         "missing        " + Message("can't open missing") + "changed        " + failedLines +
             "folder         " + Message("error reading folder") + Message("1 of 1 file(s) failed MD5 check")},
        {missing + folder, false, 3,
         Message("can't open missing") + Message("error reading folder") + Message("no files checked")},
        {"", false, 3, Message("no files checked")},
        {"\n\n", true, 3, Message("no files checked")},
    };
    for (const auto& c : cases) {
        Write("list", c.list);
        const ProcessResult result = RunVeritag({c.verbose ? "-vc" : "-c", "list"});
        EXPECT_EQ(result.status, c.status) << c.list;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err) << c.list;
    }
}

TEST_F(VeritagFiles, ParsesListLinesExactly) {
    Write("a", "a");
    Write(" spaced name ", "s");
    Write("a\\b", "backslash");
    // 254 characters is the longest name accepted; a 255-character name is refused with no
    // message.
    const std::string name254(254, 'n');
    const std::string name255(255, 'n');
    Write(name254, "long");
    // 254 characters, 255 when escaped.
    const std::string backslash254 = std::string(253, 'n') + "\\";
    Write(backslash254, "long backslash");
    const std::string a = Md5("a");
    const std::string upper = "0CC175B9C0F1B6A831C399E269772661";
    // Pins the lower-case digest the cases build on; upper holds the same digits in capitals,
    // which the reader refuses.
    ASSERT_EQ(a, "0cc175b9c0f1b6a831c399e269772661");
    // A line far beyond the line buffer whose tail, read on its own, would be
    // a valid entry for "a".
    const std::string hiddenEntry = a + "  " + std::string(1023 - 34, 'x') + a + "  a\n";
    const std::string badMarkerLong = a + " ?" + std::string(3000, 'y') + "\n";
    const std::string ok = "a              OK\n";
    const std::string none = Message("no files checked");
    // Lines that break the layout (bad digest, wrong spacing, an empty or overlong name, a bad
    // escape) are skipped silently. A marker after the digest's space that is neither ' ' nor '*'
    // is reported as unrecognized, the whole line even at 3000 bytes, and the next line is still
    // read. A carriage return before the newline stays part of the name, and the escaped
    // 254-character name has 255 characters in the file, so the limit counts the unescaped name.
    const struct {
        std::string list;
        int status;
        std::string err;  // with -v
    } cases[] = {
        {a + "  a\n", 0, ok},
        {a + " *a\n", 0, ok},
        {a + "  a", 0, ok},  // no newline at the end of the list
        {Md5("s") + "   spaced name \n", 0, " spaced name   OK\n"},
        {Md5("backslash") + "  a\\b\n", 0, "a\\b            OK\n"},
        {Md5("long") + "  " + name254 + "\n", 0, name254 + " OK\n"},
        {Md5("long") + "  " + name255 + "\n", 3, none},
        {upper + "  a\n", 3, none},
        {a.substr(0, 31) + "  a\n", 3, none},
        {a + "a  a\n", 3, none},
        {a + "\ta\n", 3, none},
        {a + "  \n", 3, none},
        {a + "  ", 3, none},
        {hiddenEntry, 3, none},
        {hiddenEntry + a + "  a\n", 0, ok},
        {a + " xa\n" + a + "  a\n", 0, Message("unrecognized line: " + a + " xa") + ok},
        {a + " \n", 3, Message("unrecognized line: " + a + " ") + none},
        {a + " x", 3, kProgram + ": unrecognized line: " + a + " x" + none},
        {badMarkerLong + a + "  a\n", 0, kProgram + ": unrecognized line: " + badMarkerLong + ok},
        {a + "  a\r\n", 3, "a\r             " + Message("can't open a\r") + none},
        {a + "  a" + std::string(1, '\0') + "b\n", 3,
         std::string("a              ") + Message("can't open a") + none},
        // Escaped lines: a backslash, then an entry whose name has "\\",
        // "\n" or "\r" in place of a backslash, a newline or a carriage
        // return; any other escape, or a backslash at its end, spoils it.
        {kEscape + a + "  a\n", 0, ok},
        {kEscape + a + " *a", 0, ok},
        {kEscape + Md5("backslash") + "  a\\\\b\n", 0, "a\\b            OK\n"},
        {kEscape + Md5("long backslash") + "  " + std::string(253, 'n') + "\\\\\n", 0, backslash254 + " OK\n"},
        {kEscape + a + "  a\\n\n", 3, "a\n             " + Message("can't open a\n") + none},
        {kEscape + a + "  a\\xb\n", 3, none},
        {kEscape + a + "  a\\\n", 3, none},
        {kEscape + a + "  \\\\\\\n", 3, none},
        {kEscape + a + "  \n", 3, none},
        {"\\\\" + a + "  a\n", 3, none},
        {kEscape + upper + "  a\n", 3, none},
        {kEscape + a + " xa\n" + a + "  a\n", 0, Message("unrecognized line: \\" + a + " xa") + ok},
    };
    for (const auto& c : cases) {
        Write("list", c.list);
        const ProcessResult result = RunVeritag({"-vc", "list"});
        // Lists here reach thousands of bytes; failure labels show only the first 80.
        const std::string label = c.list.substr(0, 80);
        EXPECT_EQ(result.status, c.status) << label;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err) << label;
    }
}

TEST_F(VeritagFiles, WidensTheVerboseColumnAndNeverNarrowsIt) {
    Write("short", "1");
    Write("exactly-fourteen", "2");
    Write("a name of 20 chars..", "3");
    Write("tiny", "4");
    Write("list", Entry("1", "short") + Entry("2", "exactly-fourteen") + Entry("3", "a name of 20 chars..") +
                      Entry("4", "tiny"));
    const ProcessResult result = RunVeritag({"-vc", "list"});
    EXPECT_EQ(result.status, 0);
    // "exactly-fourteen" has 16 characters and widens the column to 16, then the 20-character name
    // widens it to 20, and "tiny" after them is padded to 20 plus the separating space, 17 spaces
    // in all.
    EXPECT_EQ(result.err,
              "short          OK\n"
              "exactly-fourteen OK\n"
              "a name of 20 chars.. OK\n"
              "tiny                 OK\n");
}

TEST_F(VeritagFiles, ReportsAListItCannotOpenOrRead) {
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    // A list that cannot be opened gives the name-and-error form and status 2; a directory as the
    // list opens but fails to read, and with nothing checked the status is 3.
    const ProcessResult missing = RunVeritag({"-c", "nolist"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, SystemError("nolist", ENOENT));

    const ProcessResult folder = RunVeritag({"-vc", "folder"});
    EXPECT_EQ(folder.status, 3);
    EXPECT_EQ(folder.out, "");
    EXPECT_EQ(folder.err, Message("error reading folder") + Message("no files checked"));
}

TEST_F(VeritagFiles, HeadsItsMessagesWithTheNameAsInvoked) {
    // Run through a symbolic link, the program heads both its own messages and the scanner's with
    // "./md5check"; 37 bytes cover the scanner's line and the start of the usage head.
    ASSERT_EQ(::symlink(kProgram.c_str(), "md5check"), 0);
    Write("list", "");
    const ProcessResult result = RunProgram({"./md5check", "-c", "list"});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "./md5check: no files checked\n");
    const ProcessResult usage = RunProgram({"./md5check", "-q"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err.substr(0, 37), "./md5check: illegal option -- q\n(md5/");
}

// Memory that runs out once "b" is open, for allocations of at least the
// given size. 100000 bytes refuses only the large stdio buffer of the file,
// and stdio's own must serve; 1000 bytes also the 1024-byte read buffer
// (std::bad_alloc) and 1 byte the digest's context too (EOutOfMemory). The
// run then ends with one line, headed by the name the program was invoked
// by, and the read-error status: in generate mode the line of "a" stays and
// none of "b" is begun; in check mode the entries before "b" are reported.
TEST_F(VeritagFiles, EndsWithOneLineWhenMemoryRunsOut) {
    if (!kMemoryFaults) GTEST_SKIP() << kNoMemoryFaults;
    const std::string big = PatternBytes(300000);
    Write("a", "a");
    Write("b", big);
    Write("c", "c");
    const std::string all = Entry("a", "a") + Entry(big, "b") + Entry("c", "c");
    Write("list", all);
    const std::string exhausted = Message("memory exhausted");
    // With -b first, "b" is the first file, so nothing is written before the failure; in verbose
    // check mode the line of "b" is begun, name and padding written, before the memory message.
    const struct {
        std::vector<std::string> args;
        std::string opened;
        std::size_t limit;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"a", "b", "c"}, "b", 100000, 0, all, ""},
        {{"a", "b", "c"}, "b", 1000, 2, Entry("a", "a"), exhausted},
        {{"a", "b", "c"}, "b", 1, 2, Entry("a", "a"), exhausted},
        {{"-b", "b", "c"}, "b", 1, 2, "", exhausted},
        {{"-vc", "list"}, "b", 100000, 0, "", "a              OK\nb              OK\nc              OK\n"},
        {{"-vc", "list"}, "b", 1000, 2, "", "a              OK\nb              " + exhausted},
        {{"-c", "list"}, "b", 1, 2, "", exhausted},
    };
    for (const auto& c : cases) {
        ProcessOptions options;
        // Allocations of at least c.limit bytes fail once c.opened has been opened.
        options.environment = MemoryRunsOutAfterOpening(c.opened, c.limit);
        const ProcessResult result = RunVeritag(c.args, options);
        const std::string label = ::testing::PrintToString(c.args) + ", " + std::to_string(c.limit) + " bytes";
        EXPECT_EQ(result.status, c.status) << label;
        EXPECT_EQ(result.out, c.out) << label;
        EXPECT_EQ(result.err, c.err) << label;
    }
}

// In-process runs for failures the file system cannot be made to produce on
// demand: a standard input that fails to read and a full output device.
namespace {

using VeritagInProcess = FilesInTempDir;

struct InProcess {
    int status;
    std::string out;
    std::string err;
};

// Reads the whole file from its start and then closes it, so the FILE must not be used afterwards.
std::string Contents(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
    std::fclose(file);
    return text;
}

// Calls run_veritag directly with words[0] as the program name. Standard error always goes to a
// temporary file, standard output too unless out is given; a given out is closed here and its text
// is not collected. The caller keeps ownership of in.
InProcess RunInProcess(std::vector<std::string> words, std::FILE* in, std::FILE* out = nullptr) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::FILE* err = std::tmpfile();
    const bool ownOut = out == nullptr;
    if (ownOut) out = std::tmpfile();
    InProcess result;
    result.status = veritag::run_veritag(static_cast<int>(words.size()), argv.data(), in, out, err);
    result.out = ownOut ? Contents(out) : "";
    if (!ownOut) std::fclose(out);
    result.err = Contents(err);
    return result;
}

// A stream that delivers `data` and then fails with EIO.
std::FILE* FailingAfter(const std::string& data) {
    // The cookie holds the data and the read offset; the close function frees it, so closing the
    // FILE releases the state.
    auto* state = new std::pair<std::string, std::size_t>(data, 0);
    cookie_io_functions_t functions{};
    functions.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
        auto* s = static_cast<std::pair<std::string, std::size_t>*>(cookie);
        // Once every byte is delivered, each further read fails with EIO rather than reporting end
        // of file.
        if (s->second == s->first.size()) {
            errno = EIO;
            return -1;
        }
        // Copies at most what stdio asked for, so data longer than stdio's request takes several
        // reads.
        const std::size_t n = std::min(size, s->first.size() - s->second);
        std::memcpy(buffer, s->first.data() + s->second, n);
        s->second += n;
        return static_cast<ssize_t>(n);
    };
    functions.close = [](void* cookie) {
        delete static_cast<std::pair<std::string, std::size_t>*>(cookie);
        return 0;
    };
    return ::fopencookie(state, "r", functions);
}

}  // namespace

TEST_F(VeritagInProcess, ReportsAStandardInputThatFailsToRead) {
    Write("a", "a");
    const std::string entry = Entry("a", "a");
    // The program name is "vt", so messages start "vt:". Generating from the failing input prints
    // no digest line, while checking with -v reports the entry delivered before the failure; every
    // case ends with status 2.
    const struct {
        std::vector<std::string> words;
        int status;
        std::string err;
    } cases[] = {
        {{"vt"}, 2, "vt: read error on stdin\n"},
        {{"vt", "-c"}, 2, "vt: read error on stdin\n"},
        {{"vt", "-cv"}, 2, "a              OK\nvt: read error on stdin\n"},
    };
    for (const auto& c : cases) {
        std::FILE* in = FailingAfter(entry);
        ASSERT_NE(in, nullptr);
        const InProcess result = RunInProcess(c.words, in);
        // Closing the stream also frees its cookie state.
        std::fclose(in);
        EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.words);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
}

// The full device, buffered: the failure shows when the line is flushed; or
// unbuffered: the first line fails, and the run stops there, so the later
// name that does not exist is never tried.
TEST_F(VeritagInProcess, ReportsDigestLinesThatCouldNotBeWritten) {
    Write("a", "a");
    const struct {
        std::vector<std::string> words;
        bool unbuffered;
    } cases[] = {
        {{"vt", "a"}, false},
        {{"vt"}, false},
        {{"vt"}, true},
        {{"vt", "a", "a", "missing"}, true},
        {{"vt", "-b", "a", "missing"}, true},
    };
    for (const auto& c : cases) {
        // Every write that reaches /dev/full fails, and the error message must still appear
        // exactly once.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        if (c.unbuffered) {
            ASSERT_EQ(std::setvbuf(full, nullptr, _IONBF, 0), 0);
        }
        // An empty standard input, digested in the cases that give no file operand.
        std::FILE* in = std::tmpfile();
        const InProcess result = RunInProcess(c.words, in, full);
        std::fclose(in);
        EXPECT_EQ(result.status, 2) << ::testing::PrintToString(c.words);
        EXPECT_EQ(result.err, "vt: write error on stdout\n") << ::testing::PrintToString(c.words);
    }
}
