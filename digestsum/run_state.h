// What the two modes of a run share: the options, the standard streams, the
// progress line, and the reports of failures on standard error. Standard
// output is written in whole lines only: lines gather here and go out in
// pieces that end at a line's end (each line at once on a terminal), so that
// output cut short by a signal is still a valid list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "digestsum/digester.h"
#include "digestsum/options.h"
#include "digestsum/progress.h"

namespace digestsum {

class TRun {
public:
    TRun(const TOptions& options, std::FILE* out, std::FILE* err);

    const TOptions& Options() const { return options_; }

    // Queues whole lines (or --raw's bytes) for standard output.
    void Write(std::string_view lines);
    // Writes the queued lines.
    void FlushOutput();

    // Digests the jobs that `next` gives (DigestFiles), `totalBytes` of them
    // in all as far as known (0: not known), the progress line on standard
    // error when asked for or when that is a terminal.
    void Digest(std::int64_t totalBytes, const TJobSource& next, const TJobDone& done);

    // "digestsum: NAME: TEXT" on standard error; the run will fail.
    void ReportFailure(const std::string& name, const std::string& text);
    // "digestsum: TEXT" on standard error.
    void Report(const std::string& text);
    // The system's text for a job's failure.
    static std::string FailureText(const TOutcome& outcome);

    // False, with the report written, once standard output has failed.
    bool OutputWritten();
    // The end of the run: standard output written; the exit status.
    int Finish();

    void Fail() { failed_ = true; }
    bool OutputFailed() const { return outputFailed_; }

private:
    const TOptions& options_;
    std::FILE* out_;
    std::FILE* err_;
    std::unique_ptr<TProgress> progress_;
    std::string pending_;   // whole lines not yet written
    bool lineByLine_;       // standard output is a terminal
    int writeError_ = 0;    // errno of the write that failed
    bool failed_ = false;
    bool outputFailed_ = false;
};

// The two modes; each returns when done or when standard output failed.
void PrintDigests(TRun& run);
void CheckLists(TRun& run);

}  // namespace digestsum
