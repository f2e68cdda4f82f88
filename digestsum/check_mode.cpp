// The mode of --check. Each list is read a piece at a time and checked as it
// streams: its lines are parsed as they come; the lines of one file that
// stand near each other (within kLookAhead lines, as a list of several -a
// holds them) are checked with one read of that file; each result is
// written in the list's order as soon as its file is done, with md5sum -c's
// messages, summaries and status. What is held does not grow with the
// list's length: the lines read ahead, and those waiting for a file before
// them, a bounded number of files at a time.
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>

#include "digest/errors.h"
#include "digest/stream.h"
#include "digestsum/check_list.h"
#include "digestsum/lines.h"
#include "digestsum/platform.h"
#include "digestsum/run_state.h"
#include "digestsum/texts.h"

namespace digestsum {

namespace {

constexpr const char* kOk = "OK";
constexpr const char* kFailed = "FAILED";
constexpr const char* kFailedOpenOrRead = "FAILED open or read";
constexpr const char* kReadError = "read error";
constexpr const char* kNoProperLines = "no properly formatted checksum lines found";
constexpr const char* kNoFileVerified = "no file was verified";
// The list is read this much at a time.
constexpr std::size_t kListPiece = 64 * 1024;
// How far the list is read ahead of the first file not yet handed over, so
// that its later lines join its read.
constexpr std::size_t kLookAhead = 256;

// A list, a line at a time.
class TListReader {
public:
    // False with `error` set (EISDIR for a folder) when it cannot be opened.
    bool Open(const std::string& name, int& error) {
        try {
            stream_ = name == kStandardInputOperand
                          ? digest::TFileStream::StandardInput()
                          : std::make_unique<digest::TFileStream>(NativePath(name), digest::TFileKinds::AnyButFolder);
            return true;
        } catch (const digest::EFileError& failure) {
            error = failure.SystemError();
            return false;
        }
    }

    // The next line without its newline; false at the end of the list, or
    // with `error` set when a read fails.
    bool Next(std::string& line, int& error) {
        for (;;) {
            const std::size_t end = buffer_.find('\n', start_);
            if (end != std::string::npos || ended_) {
                if (start_ == buffer_.size() && ended_) return false;
                const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
                line.assign(buffer_, start_, stop - start_);
                start_ = end == std::string::npos ? buffer_.size() : end + 1;
                return true;
            }
            buffer_.erase(0, start_);
            start_ = 0;
            const std::size_t kept = buffer_.size();
            buffer_.resize(kept + kListPiece);
            std::size_t got = 0;
            try {
                got = stream_->ReadSome(buffer_.data() + kept, kListPiece);
            } catch (const digest::EFileError& failure) {
                error = failure.SystemError() != 0 ? failure.SystemError() : EIO;
                buffer_.clear();
                return false;
            }
            buffer_.resize(kept + got);
            ended_ = got == 0;
        }
    }

private:
    std::unique_ptr<digest::TFileStream> stream_;
    std::string buffer_;  // bytes read, from start_ not yet taken
    std::size_t start_ = 0;
    bool ended_ = false;
};

struct TCounts {
    std::size_t Improper = 0;
    std::size_t Unreadable = 0;
    std::size_t Mismatched = 0;
    std::size_t Matched = 0;
    std::size_t Entries = 0;
};

std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

class TListCheck {
public:
    // `state` carries what the run's lines have decided from list to list.
    TListCheck(TRun& run, const std::string& list, TListState& state) : run_(run), list_(list), state_(state) {
        const TOptions& options = run.Options();
        rules_.Algorithms = options.Algorithms;
        rules_.Families = options.Families;
        rules_.LengthGiven = options.LengthGiven;
        rules_.FromStandardInput = list == kStandardInputOperand;
        shownList_ = QuoteName(list == kStandardInputOperand ? kStandardInputName : list);
    }

    void Run() {
        const std::string& named = list_ == kStandardInputOperand ? kStandardInputName : list_;
        int error = 0;
        if (!reader_.Open(list_, error)) {
            // A folder opens but cannot be read, as with md5sum.
            run_.ReportFailure(named, error == EISDIR ? kReadError : std::strerror(error));
            return;
        }
        run_.Digest(
            0, [&](TJob& job) { return NextJob(job); },
            [&](const TJob&, TOutcome& outcome) { return Done(outcome); });
        if (run_.OutputFailed() || !WriteReady()) return;
        if (listError_ != 0) {
            // As md5sum: the lines before it are checked, the list is not
            // summed up.
            run_.ReportFailure(named, kReadError);
            return;
        }
        Summarize();
    }

private:
    struct TLine {
        std::size_t Number = 0;
        TParsedLine Parsed;
        std::size_t Job = 0;    // the job of its file
        std::size_t Value = 0;  // its digest among the job's
    };

    // The digests wanted of one read of a file, then its outcome.
    struct TFileJob {
        std::string Name;
        std::size_t FirstLine = 0;
        std::vector<TAlgorithm> Algorithms;
        digest::TMultiSet Set;
        bool Done = false;
        TOutcome Outcome;
        std::size_t Lines = 0;  // lines not yet written that read it
    };

    // Reads a line of the list and gives it its job: the one of its file
    // not yet handed over, or a new one.
    void ReadLine() {
        std::string text;
        if (!reader_.Next(text, listError_)) {
            ended_ = true;
            return;
        }
        TLine line;
        line.Number = ++lineNumber_;
        line.Parsed = ParseListLine(text, rules_, state_);
        if (line.Parsed.Kind == TLineKind::Entry) {
            const TListEntry& entry = line.Parsed.Entry;
            const auto [open, added] = open_.try_emplace(entry.Name, nextJob_);
            if (added) {
                TFileJob& job = jobs_[nextJob_];
                job.Name = entry.Name;
                job.FirstLine = line.Number;
                waiting_.push_back(nextJob_++);
            }
            line.Job = open->second;
            TFileJob& job = jobs_[line.Job];
            line.Value = ValueOf(job, entry.Algorithm);
            ++job.Lines;
        }
        lines_.push_back(std::move(line));
    }

    // The place of a digest among a job's, added when new.
    static std::size_t ValueOf(TFileJob& job, const TAlgorithm& algorithm) {
        for (std::size_t i = 0; i < job.Algorithms.size(); ++i) {
            if (job.Algorithms[i] == algorithm) return i;
        }
        job.Algorithms.push_back(algorithm);
        job.Set.Add(*algorithm.Info, algorithm.Bits);
        return job.Algorithms.size() - 1;
    }

    // The next file to read, once the list has been read far enough past
    // its first line for its later lines to have joined it.
    bool NextJob(TJob& job) {
        while (!ended_ && (waiting_.empty() || lineNumber_ < jobs_[waiting_.front()].FirstLine + kLookAhead)) {
            ReadLine();
        }
        if (waiting_.empty()) return false;
        const std::size_t id = waiting_.front();
        waiting_.pop_front();
        TFileJob& own = jobs_[id];
        open_.erase(own.Name);
        job.Name = own.Name;
        job.StandardInput = own.Name == kStandardInputOperand;
        job.Set = own.Set;
        handed_.push_back(id);
        return true;
    }

    bool Done(TOutcome& outcome) {
        TFileJob& job = jobs_[handed_.front()];
        handed_.pop_front();
        job.Done = true;
        job.Outcome = std::move(outcome);
        return WriteReady();
    }

    // Writes the results of the lines up to the first whose file is not
    // done yet; false once standard output has failed.
    bool WriteReady() {
        while (!lines_.empty()) {
            const TLine& line = lines_.front();
            if (line.Parsed.Kind == TLineKind::Entry) {
                const auto job = jobs_.find(line.Job);
                if (!job->second.Done) break;
                WriteResult(line, job->second);
                if (--job->second.Lines == 0) jobs_.erase(job);
            } else {
                WriteResult(line);
            }
            lines_.pop_front();
            if (!run_.OutputWritten()) return false;
        }
        return true;
    }

    // A line that names no file.
    void WriteResult(const TLine& line) {
        if (line.Parsed.Kind == TLineKind::Blank) return;
        ++counts_.Improper;
        if (run_.Options().Warn) {
            const std::string& named = line.Parsed.Named;
            run_.Report(shownList_ + ": " + std::to_string(line.Number) + ": improperly formatted " +
                        (named.empty() ? "" : named + " ") + "checksum line");
        }
    }

    void WriteResult(const TLine& line, const TFileJob& job) {
        const TOptions& options = run_.Options();
        ++counts_.Entries;
        const std::string& name = line.Parsed.Entry.Name;
        if (job.Outcome.Error != 0) {
            if (job.Outcome.Error == ENOENT && options.IgnoreMissing) return;
            ++counts_.Unreadable;
            run_.ReportFailure(name, TRun::FailureText(job.Outcome));
            if (!options.Status) WriteResult(name, kFailedOpenOrRead);
            return;
        }
        if (digest::MultiBytes(job.Outcome.Values[line.Value]) != line.Parsed.Entry.Expected) {
            ++counts_.Mismatched;
            if (!options.Status) WriteResult(name, kFailed);
        } else {
            ++counts_.Matched;
            if (!options.Status && !options.Quiet) WriteResult(name, kOk);
        }
    }

    void WriteResult(const std::string& name, const char* result) {
        std::string line;
        AppendCheckResult(line, name, result);
        run_.Write(line);
    }

    void Summarize() {
        const TOptions& options = run_.Options();
        if (counts_.Entries == 0) {
            run_.Fail();
            run_.Report(shownList_ + ": " + kNoProperLines);
            return;
        }
        if (!options.Status) {
            if (counts_.Improper > 0) {
                run_.Report("WARNING: " + Plural(counts_.Improper, "line is", "lines are") + " improperly formatted");
            }
            if (counts_.Unreadable > 0) {
                run_.Report("WARNING: " + Plural(counts_.Unreadable, "listed file", "listed files") +
                            " could not be read");
            }
            if (counts_.Mismatched > 0) {
                run_.Report("WARNING: " + Plural(counts_.Mismatched, "computed checksum", "computed checksums") +
                            " did NOT match");
            }
        }
        // As md5sum: no line's file matched, whatever became of the others.
        if (options.IgnoreMissing && counts_.Matched == 0) {
            run_.Fail();
            if (!options.Status) run_.Report(shownList_ + ": " + kNoFileVerified);
        }
        if (counts_.Unreadable > 0 || counts_.Mismatched > 0 || (options.Strict && counts_.Improper > 0)) {
            run_.Fail();
        }
    }

    TRun& run_;
    std::string list_;
    TListState& state_;
    std::string shownList_;
    TListRules rules_;
    TListReader reader_;
    bool ended_ = false;
    int listError_ = 0;
    std::size_t lineNumber_ = 0;
    std::deque<TLine> lines_;                         // read, not yet written
    std::unordered_map<std::size_t, TFileJob> jobs_;  // by number, until their lines are written
    std::size_t nextJob_ = 0;
    std::deque<std::size_t> waiting_;                 // not yet handed over, in order
    std::unordered_map<std::string, std::size_t> open_;  // a name's job not yet handed over
    std::deque<std::size_t> handed_;                  // handed over, outcome not yet back
    TCounts counts_;
};

}  // namespace

void CheckLists(TRun& run) {
    // As md5sum, the first untagged line of the run decides the form of the
    // untagged lines of every list after it.
    TListState state;
    for (const std::string& list : run.Options().Files) {
        TListCheck check(run, list, state);
        check.Run();
        if (run.OutputFailed()) return;
    }
}

}  // namespace digestsum
