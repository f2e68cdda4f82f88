// Standard output that cannot be written, end to end for all three programs:
// a full device, a pipe whose reader has gone and a closed handle. Each run
// ends with the program's failure status and exactly one line on standard
// error naming the failure; none passes for a success.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/process.h"

using namespace testing_support;

namespace {

const std::string kMultidigest = ProgramPath(MULTIDIGEST_BIN);
const std::string kSigprint = ProgramPath(SIGPRINT_BIN);
const std::string kVeritag = ProgramPath(VERITAG_BIN);

// The three ways standard output fails, with the error each one gives.
struct Failure {
    const char* name;
    ProcessOptions options;
    int error;
};

std::vector<Failure> Failures() {
    Failure full{"/dev/full", {}, ENOSPC};
    full.options.stdoutFile = "/dev/full";
    Failure pipe{"broken pipe", {}, EPIPE};
    pipe.options.stdoutBrokenPipe = true;
    Failure closed{"closed handle", {}, EBADF};
    closed.options.closeStdout = true;
    return {full, pipe, closed};
}

// The program's one line for `error`.
using ErrorLine = std::string (*)(int error);

std::string MultidigestLine(int error) {
    return std::string("multidigest: error writing standard output: ") + std::strerror(error) + "\n";
}
std::string SigprintLine(int error) {
    return std::string("error writing `standard output': ") + std::strerror(error) + "\n";
}
std::string VeritagLine(int) { return kVeritag + ": write error on stdout\n"; }

}  // namespace

TEST(OutputErrors, EveryProgramEndsWithItsFailureStatusAndOneLine) {
    TempDir dir;
    const std::string a = dir.Write("a", "a");
    // Enough lines to fill the output buffer, so that the first failure
    // comes in the middle of the run, not only at its end; a name after them
    // that does not exist is never tried, as the run stops at the first line
    // that cannot be written.
    const std::vector<std::string> many(300, a);
    std::vector<std::string> manyThenMissing = many;
    manyThenMissing.push_back(dir.path() + "/missing");
    auto with = [](const std::string& program, std::vector<std::string> args) {
        args.insert(args.begin(), program);
        return args;
    };
    const struct {
        std::vector<std::string> argv;
        int status;
        ErrorLine line;
    } cases[] = {
        {with(kMultidigest, {a}), 1, MultidigestLine},
        {with(kMultidigest, {}), 1, MultidigestLine},  // the usage text
        {with(kMultidigest, {a, "missing"}), 1, MultidigestLine},
        {with(kSigprint, {a}), 1, SigprintLine},
        {with(kSigprint, many), 1, SigprintLine},
        {with(kSigprint, manyThenMissing), 1, SigprintLine},
        {with(kVeritag, {a}), 2, VeritagLine},
        {with(kVeritag, many), 2, VeritagLine},
        {with(kVeritag, manyThenMissing), 2, VeritagLine},
        {with(kVeritag, {}), 2, VeritagLine},  // the digest of standard input
    };
    for (const Failure& failure : Failures()) {
        for (const auto& c : cases) {
            const ProcessResult result = RunProgram(c.argv, failure.options);
            const std::string label = failure.name + (" " + c.argv[0]) + " with " +
                                      std::to_string(c.argv.size() - 1) + " argument(s)";
            EXPECT_EQ(result.status, c.status) << label;
            EXPECT_EQ(result.err, c.line(failure.error)) << label;
            EXPECT_EQ(result.out, "") << label;
        }
    }
}

// A reader that takes only the start of the output and quits, as a pager
// does: the writes that reached it succeeded, the later ones fail. The
// output is larger than the pipe can hold, so the failure is certain.
TEST(OutputErrors, AReaderThatQuitsEarlyIsReported) {
    TempDir dir;
    const std::string a = dir.Write("a", "a");
    const struct {
        std::string program;
        int status;
        std::string line;
    } cases[] = {
        {kMultidigest, 1, MultidigestLine(EPIPE)},
        {kSigprint, 1, SigprintLine(EPIPE)},
        {kVeritag, 2, VeritagLine(EPIPE)},
    };
    for (const auto& c : cases) {
        // With pipefail the pipeline's status is the program's; head's own
        // output is thrown away, the program's standard error is captured.
        std::vector<std::string> argv{"/bin/bash", "-c", "set -o pipefail; \"$@\" | head -c 1 >/dev/null", "bash"};
        for (const std::string& word : ProgramCommand({c.program})) argv.push_back(word);
        argv.insert(argv.end(), 3000, a);
        // Never reached: the run stops at the first line that fails. (Were
        // it tried, sigprint and veritag would report it on standard error;
        // multidigest reports a missing file in its output.)
        argv.push_back(dir.path() + "/missing");
        const ProcessResult result = RunProcess(argv);
        EXPECT_EQ(result.status, c.status) << c.program;
        EXPECT_EQ(result.err, c.line) << c.program;
    }
}
