// The mode of --check: each list read whole, the lines of one file (of
// several digests, as a list of several -a holds them) checked with one read
// of that file, the results written in the list's order, with md5sum -c's
// messages, summaries and status.
#include <cerrno>
#include <cstring>
#include <unordered_map>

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
constexpr std::size_t kListPiece = 64 * 1024;

struct TLine {
    std::size_t Number = 0;
    TParsedLine Parsed;
    std::size_t Job = 0;    // the job of its file
    std::size_t Value = 0;  // its digest among the job's
};

struct TCounts {
    std::size_t Improper = 0;
    std::size_t Unreadable = 0;
    std::size_t Mismatched = 0;
    std::size_t Matched = 0;
    std::size_t Entries = 0;
};

// The whole list; false with `error` set when it cannot be read.
bool ReadList(const std::string& name, std::string& text, int& error, bool& opened) {
    TInputFile file;
    opened = true;
    if (name == kStandardInputOperand) {
        file.OpenStandardInput();
    } else if ((error = file.Open(name)) != 0) {
        opened = error != EISDIR;
        return false;
    }
    std::string piece(kListPiece, '\0');
    for (;;) {
        const long long got = file.Read(piece.data(), piece.size());
        if (got < 0) {
            error = errno;
            return false;
        }
        if (got == 0) return true;
        text.append(piece.data(), static_cast<std::size_t>(got));
    }
}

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
        std::string text;
        int error = 0;
        bool opened = true;
        if (!ReadList(list_, text, error, opened)) {
            // A folder opens but cannot be read, as with md5sum.
            run_.ReportFailure(list_ == kStandardInputOperand ? kStandardInputName : list_,
                               opened ? std::strerror(error) : kReadError);
            return;
        }
        Parse(text);
        run_.Digest(jobs_, [&](TDigestJob& job) { return WriteUpTo(&job - jobs_.data() + 1); });
        if (!run_.OutputFailed() && WriteUpTo(jobs_.size())) Summarize();
    }

private:
    void Parse(const std::string& text) {
        std::unordered_map<std::string, std::size_t> jobOf;
        std::size_t number = 0;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string_view line(text.data() + start, end - start);
            start = end + 1;
            TLine entry;
            entry.Number = ++number;
            entry.Parsed = ParseListLine(line, rules_, state_);
            if (entry.Parsed.Kind == TLineKind::Entry) {
                const TListEntry& parsed = entry.Parsed.Entry;
                const auto [found, added] = jobOf.try_emplace(parsed.Name, jobs_.size());
                if (added) {
                    TDigestJob job;
                    job.Name = parsed.Name;
                    job.StandardInput = parsed.Name == kStandardInputOperand;
                    if (!job.StandardInput) {
                        const TFileStatus status = StatusOf(job.Name, true);
                        if (status.Error == 0 && status.Kind == TFileKind::Regular) {
                            job.Regular = true;
                            job.Size = status.Size;
                        }
                    }
                    jobs_.push_back(std::move(job));
                    algorithms_.emplace_back();
                }
                entry.Job = found->second;
                entry.Value = ValueOf(entry.Job, parsed.Algorithm);
            }
            lines_.push_back(std::move(entry));
        }
    }

    // The place of a digest among a job's, added when new.
    std::size_t ValueOf(std::size_t job, const TAlgorithm& algorithm) {
        std::vector<TAlgorithm>& asked = algorithms_[job];
        for (std::size_t i = 0; i < asked.size(); ++i) {
            if (asked[i] == algorithm) return i;
        }
        asked.push_back(algorithm);
        jobs_[job].Set.Add(*algorithm.Info, algorithm.Bits);
        return asked.size() - 1;
    }

    // Writes the results of the lines up to the first whose file is not
    // among the first `done` jobs; false once standard output has failed.
    bool WriteUpTo(std::size_t done) {
        for (; next_ < lines_.size(); ++next_) {
            const TLine& line = lines_[next_];
            if (line.Parsed.Kind == TLineKind::Entry && line.Job >= done) break;
            WriteResult(line);
            if (!run_.OutputWritten()) return false;
        }
        return true;
    }

    void WriteResult(const TLine& line) {
        const TOptions& options = run_.Options();
        if (line.Parsed.Kind == TLineKind::Blank) return;
        if (line.Parsed.Kind == TLineKind::Improper) {
            ++counts_.Improper;
            if (options.Warn) {
                const std::string& named = line.Parsed.Named;
                run_.Report(shownList_ + ": " + std::to_string(line.Number) + ": improperly formatted " +
                            (named.empty() ? "" : named + " ") + "checksum line");
            }
            return;
        }
        ++counts_.Entries;
        const TDigestJob& job = jobs_[line.Job];
        const std::string& name = line.Parsed.Entry.Name;
        if (job.Error != 0) {
            if (job.Error == ENOENT && options.IgnoreMissing) return;
            ++counts_.Unreadable;
            run_.ReportFailure(name, TRun::FailureText(job));
            if (!options.Status) WriteResult(name, kFailedOpenOrRead);
            return;
        }
        const std::optional<std::vector<unsigned char>> actual = FromHex(digest::MultiToStr(job.Values[line.Value]));
        if (actual != line.Parsed.Entry.Expected) {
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
    std::vector<TLine> lines_;
    std::vector<TDigestJob> jobs_;
    std::vector<std::vector<TAlgorithm>> algorithms_;
    std::size_t next_ = 0;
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
