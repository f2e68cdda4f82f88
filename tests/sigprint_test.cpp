// sigprint end to end on temporary files, its standard output, standard
// error and exit status compared byte for byte. GNU sha1sum serves as a peer:
// for ordinary names, and for names holding a newline, its lines and ours
// are the same.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "sigprint/platform.h"
#include "sigprint/sigprint.h"
#include "support/files_fixture.h"
#include "support/memory_faults.h"
#include "support/oracle.h"
#include "support/process.h"

using namespace testing_support;

namespace {

const std::string kProgram = ProgramPath(SIGPRINT_BIN);
const std::string kSha1sum = "/usr/bin/sha1sum";
// The backslash in front of an escaped list line.
const std::string kEscape = "\\";

const Program RunSigprint(SIGPRINT_BIN);

// sha1sum's lines for `names`; "--" keeps it from taking a name for an option.
std::string PeerLines(const std::vector<std::string>& names) {
    std::vector<std::string> argv{kSha1sum, "--"};
    argv.insert(argv.end(), names.begin(), names.end());
    const ProcessResult peer = RunProcess(argv);
    EXPECT_EQ(peer.status, 0) << peer.err;
    return peer.out;
}

std::string Line(const std::string& contents, const std::string& name) {
    return OpenSslHex("SHA1", contents) + "  " + name + "\n";
}

std::string CantOpen(const std::string& name, int error) {
    return "can't open `" + name + "': " + std::strerror(error) + "\n";
}

using SigprintFiles = FilesInTempDir;

}  // namespace

TEST(Sigprint, WithoutNamesShowsTheUsageTextOnStandardError) {
    const ProcessResult result = RunSigprint({});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string(sigprint::kRevisionLine) + "usage: sigprint filenames\n");
}

TEST_F(SigprintFiles, PrintsTheSameLinesAsSha1sumInCommandLineOrder) {
    // Lengths around the block, the padding limit and the read request.
    std::vector<std::string> names;
    for (const std::size_t size : {0, 1, 55, 56, 63, 64, 65, 119, 120, 4095, 4096, 4097, 8192 + 56, 100000}) {
        names.push_back(Write("size" + std::to_string(size), PatternBytes(size)));
    }
    names.push_back(Write("-named like an option", "dash"));
    names.push_back(Write("with space", "a\r\nb\x1a" "c"));
    names.push_back("size64");  // a name given twice gives two lines
    // Names holding a newline, written escaped: a backslash in front of the
    // digest, "\n" for each newline and "\\" for each backslash.
    names.push_back(Write("n\nl", "newline"));
    names.push_back(Write("n\\\nl", "backslash and newline"));
    names.push_back(Write("\n\\", "newline first, backslash last"));
    const ProcessResult result = RunSigprint(names);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, PeerLines(names));
    EXPECT_EQ(result.out.substr(0, 48), "da39a3ee5e6b4b0d3255bfef95601890afd80709  size0\n");
    EXPECT_NE(result.out.find("\n\\" + OpenSslHex("SHA1", "newline") + "  n\\nl\n"), std::string::npos);

    // A backslash in a name without a newline is written as it is, as it
    // always was, so that lists of such names read as before; sha1sum
    // escapes it, and reads our line all the same.
    Write("b\\s", "backslash");
    const ProcessResult backslash = RunSigprint({"b\\s", "n\\\nl"});
    EXPECT_EQ(backslash.status, 0);
    EXPECT_EQ(backslash.out, OpenSslHex("SHA1", "backslash") + "  b\\s\n" + kEscape +
                                 OpenSslHex("SHA1", "backslash and newline") + "  n\\\\\\nl\n");
    EXPECT_EQ(PeerLines({"b\\s"}), kEscape + OpenSslHex("SHA1", "backslash") + "  b\\\\s\n");
    Write("sums", backslash.out);
    const ProcessResult peerCheck = RunProcess({kSha1sum, "-c", "sums"});
    EXPECT_EQ(peerCheck.status, 0) << peerCheck.out << peerCheck.err;

    // sha1sum reads standard input for "-"; sigprint opens a file of that name.
    Write("-", "lone dash");
    const ProcessResult dash = RunSigprint({"-"});
    EXPECT_EQ(dash.status, 0);
    EXPECT_EQ(dash.out, Line("lone dash", "-"));
}

TEST_F(SigprintFiles, ReportsFilesItCannotOpenAndKeepsTheStatus) {
    Write("a", "a");
    Write("b", "b");
    Write("secret", "hidden");
    ASSERT_EQ(::chmod("secret", 0), 0);
    ProcessOptions unprivileged;
    unprivileged.unprivileged = true;
    const ProcessResult result = RunSigprint({"a", "missing", "secret", "", "b"}, unprivileged);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Line("a", "a") + Line("b", "b"));
    EXPECT_EQ(result.err, CantOpen("missing", ENOENT) + CantOpen("secret", EACCES) + CantOpen("", ENOENT));
}

TEST_F(SigprintFiles, StopsAtOnceAtAReadError) {
    // A directory opens for reading; its first read fails.
    Write("a", "a");
    Write("b", "b");
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    const ProcessResult result = RunSigprint({"a", "missing", "folder", "b"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, Line("a", "a"));
    EXPECT_EQ(result.err,
              CantOpen("missing", ENOENT) + "error reading `folder': " + std::strerror(EISDIR) + "\n");
}

TEST_F(SigprintFiles, FailsWhenItsLinesCannotBeWritten) {
    Write("a", "a");
    ProcessOptions closed;
    closed.closeStdout = true;
    const ProcessResult result = RunSigprint({"a"}, closed);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("error writing `standard output': ") + std::strerror(EBADF) + "\n");

    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    const InProcessResult inProcess = RunInProcess(sigprint::run_sigprint, {"sigprint", "a"}, full);
    std::fclose(full);
    EXPECT_EQ(inProcess.status, 1);
    EXPECT_EQ(inProcess.err, std::string("error writing `standard output': ") + std::strerror(ENOSPC) + "\n");
}

// Output that fails stops the run at that line: a later name that cannot be
// read must not replace the write error with a read error. Standard output
// is the full device, unbuffered in process so that the first line fails,
// and end to end with enough lines to overflow the output buffer long before
// the directory is reached.
TEST_F(SigprintFiles, StopsAtTheFirstLineThatCannotBeWritten) {
    Write("a", "a");
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    const std::string writeError = std::string("error writing `standard output': ") + std::strerror(ENOSPC) + "\n";

    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(std::setvbuf(full, nullptr, _IONBF, 0), 0);
    const InProcessResult inProcess = RunInProcess(sigprint::run_sigprint, {"sigprint", "a", "a", "a", "folder"}, full);
    std::fclose(full);
    EXPECT_EQ(inProcess.status, 1);
    EXPECT_EQ(inProcess.err, writeError);

    std::vector<std::string> names(1000, "a");
    names.push_back("folder");
    ProcessOptions toFull;
    toFull.stdoutFile = "/dev/full";
    const ProcessResult result = RunSigprint(names, toFull);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, writeError);
    EXPECT_EQ(result.out, "");
}

// Memory that runs out once "b" is open, for allocations of at least the
// given size. 100000 bytes refuses only the large stdio buffer of the file,
// and stdio's own must serve; 1000 bytes also the 4096-byte read buffer
// (std::bad_alloc) and 1 byte the digest's context too (EOutOfMemory). The
// run then ends with one line and the read-error status; the line of "a"
// stays and none of "b" is begun.
TEST_F(SigprintFiles, EndsWithOneLineWhenMemoryRunsOut) {
    if (!kMemoryFaults) GTEST_SKIP() << kNoMemoryFaults;
    const std::string big = PatternBytes(300000);
    Write("a", "a");
    Write("b", big);
    Write("c", "c");
    const std::string exhausted = "sigprint: memory exhausted\n";
    const struct {
        std::string opened;
        std::size_t limit;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"b", 100000, 0, Line("a", "a") + Line(big, "b") + Line("c", "c"), ""},
        {"b", 1000, 1, Line("a", "a"), exhausted},
        {"b", 1, 1, Line("a", "a"), exhausted},
        {"a", 1, 1, "", exhausted},
    };
    for (const auto& c : cases) {
        ProcessOptions options;
        options.environment = MemoryRunsOutAfterOpening(c.opened, c.limit);
        const ProcessResult result = RunSigprint({"a", "b", "c"}, options);
        const std::string label = c.opened + " opened, " + std::to_string(c.limit) + " bytes";
        EXPECT_EQ(result.status, c.status) << label;
        EXPECT_EQ(result.out, c.out) << label;
        EXPECT_EQ(result.err, c.err) << label;
    }
}
