// The mode without --check: a line per digest per file, in the order of the
// operands (and of the sorted folder walk of --recursive).
#include <algorithm>
#include <cerrno>
#include <optional>

#include "digestsum/lines.h"
#include "digestsum/platform.h"
#include "digestsum/run_state.h"
#include "digestsum/texts.h"

namespace digestsum {

namespace {

digest::TMultiSet SetOf(const std::vector<TAlgorithm>& algorithms) {
    digest::TMultiSet set;
    for (const TAlgorithm& algorithm : algorithms) set.Add(*algorithm.Info, algorithm.Bits);
    return set;
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The files of a run and their bytes in all, as far as their sizes say.
struct TFiles {
    std::vector<TJob> Jobs;
    std::int64_t Bytes = 0;
};

// Jobs for the regular files under `folder`, in sorted order, depth first;
// links are not followed. A folder that cannot be read becomes a job that
// reports its failure.
void WalkFolder(const std::string& folder, const digest::TMultiSet& set, TFiles& files) {
    int error = 0;
    std::vector<std::string> names = FolderEntries(folder, error);
    if (error != 0) {
        TJob failed;
        failed.Name = folder;
        failed.KnownError = error;
        files.Jobs.push_back(std::move(failed));
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = Joined(folder, name);
        const TFileStatus status = StatusOf(path, false);
        if (status.Error == 0 && status.Kind == TFileKind::Directory) {
            WalkFolder(path, set, files);
        } else if (status.Error != 0 || status.Kind == TFileKind::Regular) {
            TJob job;
            job.Name = path;
            job.Set = set;
            job.KnownError = status.Error;
            files.Jobs.push_back(std::move(job));
            files.Bytes += status.Size;
        }
    }
}

TFiles Files(const TOptions& options) {
    const digest::TMultiSet set = SetOf(options.Algorithms);
    TFiles files;
    for (const std::string& operand : options.Files) {
        TJob job;
        job.Name = operand;
        job.Set = set;
        job.StandardInput = operand == kStandardInputOperand;
        if (!job.StandardInput) {
            const TFileStatus status = StatusOf(operand, true);
            if (status.Error == 0 && status.Kind == TFileKind::Directory && options.Recursive) {
                WalkFolder(operand, set, files);
                continue;
            }
            if (status.Error == 0 && status.Kind == TFileKind::Regular) files.Bytes += status.Size;
        }
        files.Jobs.push_back(std::move(job));
    }
    return files;
}

}  // namespace

void PrintDigests(TRun& run) {
    const TOptions& options = run.Options();
    const TLineFormat format{options.Tagged, options.Marker, options.Zero, options.Base64};
    std::vector<std::string> tags;
    for (const TAlgorithm& algorithm : options.Algorithms) tags.push_back(algorithm.Tag());
    TFiles files = Files(options);
    std::size_t next = 0;
    run.Digest(
        files.Bytes,
        [&](TJob& job) {
            if (next == files.Jobs.size()) return false;
            job = std::move(files.Jobs[next++]);
            return true;
        },
        [&](const TJob& job, TOutcome& outcome) {
            if (outcome.Error != 0) {
                run.ReportFailure(job.Name, TRun::FailureText(outcome));
                return true;
            }
            std::string lines;
            // cksum names no file when it reads standard input for want of
            // one.
            const std::optional<std::string> toolName =
                job.StandardInput && options.NoOperands ? std::nullopt : std::optional<std::string>(job.Name);
            for (std::size_t i = 0; i < outcome.Values.size(); ++i) {
                const std::vector<std::uint8_t> digest = digest::MultiBytes(outcome.Values[i]);
                // --raw: the digest's bytes alone (a checksum's value, most
                // significant byte first).
                if (options.Raw) {
                    lines.append(digest.begin(), digest.end());
                } else if (options.Algorithms[i].Info->ToolText) {
                    AppendToolLine(lines, options.Zero, digest::MultiToStr(outcome.Values[i]), toolName);
                } else {
                    AppendDigestLine(lines, format, tags[i], digest, job.Name);
                }
            }
            run.Write(lines);
            return run.OutputWritten();
        });
}

}  // namespace digestsum
