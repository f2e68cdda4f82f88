#include "digestsum/run_state.h"

#include <cerrno>
#include <cstring>

#include "digestsum/lines.h"
#include "digestsum/platform.h"
#include "digestsum/texts.h"

namespace digestsum {

namespace {

constexpr const char* kWriteError = "write error";

}  // namespace

void TRun::Digest(std::span<TDigestJob> jobs, const std::function<bool(TDigestJob&)>& done) {
    const bool shown = options_.Progress == TProgressMode::On ||
                       (options_.Progress == TProgressMode::Auto && IsTerminal(err_));
    std::int64_t total = 0;
    for (const TDigestJob& job : jobs) total += job.Size;
    progress_ = std::make_unique<TProgress>(err_, shown, total);
    const std::unique_ptr<TDigester> digester = MakeDigester(options_.Threads, *progress_);
    digester->Run(jobs, done);
    progress_.reset();  // clears the line
}

void TRun::ReportFailure(const std::string& name, const std::string& text) {
    failed_ = true;
    Report(QuoteName(name) + ": " + text);
}

void TRun::Report(const std::string& text) {
    // The lines written so far come first when both streams go to one file,
    // as with md5sum.
    std::fflush(out_);
    const auto write = [&] { std::fprintf(err_, "%s: %s\n", kProgramName, text.c_str()); };
    if (progress_) progress_->Cleared(write);
    else write();
}

std::string TRun::FailureText(const TDigestJob& job) {
    return std::strerror(job.Error);
}

bool TRun::OutputWritten() {
    if (outputFailed_) return false;
    if (!std::ferror(out_)) return true;
    outputFailed_ = failed_ = true;
    const int error = errno;
    Report(std::string(kWriteError) + (error != 0 ? std::string(": ") + std::strerror(error) : ""));
    return false;
}

int TRun::Finish() {
    if (!outputFailed_) {
        errno = 0;
        if (std::fflush(out_) != 0 || std::ferror(out_)) {
            errno = errno != 0 ? errno : EIO;
            OutputWritten();
        }
    }
    return failed_ ? kExitFailure : kExitOk;
}

}  // namespace digestsum
