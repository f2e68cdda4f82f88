/*
 * Handles the output and failures shared by both modes. Write queues lines in pending_,
 * FlushOutput sends them through WriteOutput and keeps the first write error, and OutputWritten
 * turns that error into one report and stops further output. Finish must come last: it flushes,
 * checks the stream itself and returns the exit status.
 */
#include "digestsum/run_state.h"

#include <cerrno>
#include <cstring>

#include "digestsum/lines.h"
#include "digestsum/platform.h"
#include "digestsum/texts.h"

namespace digestsum {

namespace {

constexpr const char* kWriteError = "write error";
// Queued output is written once it reaches this size.
constexpr std::size_t kOutputPiece = 64 * 1024;

}  // namespace

TRun::TRun(const TOptions& options, std::FILE* out, std::FILE* err)
    : options_(options), out_(out), err_(err), lineByLine_(IsTerminal(out)) {}

void TRun::Write(std::string_view lines) {
    if (outputFailed_) return;
    pending_.append(lines);
    // On a terminal each call goes out at once; otherwise lines collect until they reach 64 KiB.
    if (lineByLine_ || pending_.size() >= kOutputPiece) FlushOutput();
}

void TRun::FlushOutput() {
    // Once a write has failed, nothing more is attempted; the error stays in writeError_ for
    // OutputWritten to report.
    if (pending_.empty() || outputFailed_ || writeError_ != 0) return;
    writeError_ = WriteOutput(out_, pending_);
    pending_.clear();
}

void TRun::Digest(std::int64_t totalBytes, const TJobSource& next, const TJobDone& done) {
    const bool shown = options_.Progress == TProgressMode::On ||
                       (options_.Progress == TProgressMode::Auto && IsTerminal(err_));
    progress_ = std::make_unique<TProgress>(err_, shown, totalBytes);
    DigestFiles(options_.Threads, *progress_, next, done);
    // Destroying the progress object erases its line before any later report is written.
    progress_.reset();  // clears the line
}

void TRun::ReportFailure(const std::string& name, const std::string& text) {
    failed_ = true;
    Report(QuoteName(name) + ": " + text);
}

void TRun::Report(const std::string& text) {
    // The lines written so far come first when both streams go to one file,
    // as with md5sum.
    FlushOutput();
    const auto write = [&] { std::fprintf(err_, "%s: %s\n", kProgramName, text.c_str()); };
    // Cleared holds the progress lock, so no redraw can land between erasing the line and writing
    // the message.
    if (progress_) progress_->Cleared(write);
    else write();
}

std::string TRun::FailureText(const TOutcome& outcome) { return std::strerror(outcome.Error); }

bool TRun::OutputWritten() {
    if (outputFailed_) return false;
    if (writeError_ == 0) return true;
    // The report is made only once: outputFailed_ makes every later call return false at once, and
    // the queued lines are dropped.
    outputFailed_ = failed_ = true;
    pending_.clear();
    Report(std::string(kWriteError) + ": " + std::strerror(writeError_));
    return false;
}

int TRun::Finish() {
    FlushOutput();
    if (!outputFailed_ && writeError_ == 0) {
        errno = 0;
        // A failure left in the stream's own buffer shows only at this final flush or in the
        // stream's error flag.
        if (std::fflush(out_) != 0 || std::ferror(out_)) writeError_ = errno != 0 ? errno : EIO;
    }
    OutputWritten();
    return failed_ ? kExitFailure : kExitOk;
}

}  // namespace digestsum
