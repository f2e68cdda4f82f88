// The mode without --check: a line per digest per file, in the order of the
// operands (and of the sorted folder walk of --recursive).
#include <algorithm>
#include <cerrno>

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

// Jobs for the regular files under `folder`, in sorted order, depth first;
// links are not followed. A folder that cannot be read becomes a job that
// reports its failure.
void WalkFolder(const std::string& folder, const digest::TMultiSet& set, std::vector<TDigestJob>& jobs) {
    int error = 0;
    std::vector<std::string> names = FolderEntries(folder, error);
    if (error != 0) {
        TDigestJob failed;
        failed.Name = folder;
        failed.Error = error;
        jobs.push_back(std::move(failed));
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = Joined(folder, name);
        const TFileStatus status = StatusOf(path, false);
        if (status.Error == 0 && status.Kind == TFileKind::Directory) {
            WalkFolder(path, set, jobs);
        } else if (status.Error != 0 || status.Kind == TFileKind::Regular) {
            TDigestJob job;
            job.Name = path;
            job.Set = set;
            job.Regular = status.Error == 0;
            job.Size = status.Size;
            job.Error = status.Error;
            jobs.push_back(std::move(job));
        }
    }
}

std::vector<TDigestJob> Jobs(const TOptions& options) {
    const digest::TMultiSet set = SetOf(options.Algorithms);
    std::vector<TDigestJob> jobs;
    for (const std::string& operand : options.Files) {
        TDigestJob job;
        job.Name = operand;
        job.Set = set;
        job.StandardInput = operand == kStandardInputOperand;
        if (!job.StandardInput) {
            const TFileStatus status = StatusOf(operand, true);
            if (status.Error == 0 && status.Kind == TFileKind::Directory && options.Recursive) {
                WalkFolder(operand, set, jobs);
                continue;
            }
            if (status.Error == 0 && status.Kind == TFileKind::Regular) {
                job.Regular = true;
                job.Size = status.Size;
            }
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

}  // namespace

void PrintDigests(TRun& run) {
    const TOptions& options = run.Options();
    const TLineFormat format{options.Tagged, options.Marker, options.Zero, options.Base64};
    std::vector<std::string> tags;
    for (const TAlgorithm& algorithm : options.Algorithms) tags.push_back(algorithm.Tag());
    std::vector<TDigestJob> jobs = Jobs(options);
    run.Digest(jobs, [&](TDigestJob& job) {
        if (job.Error != 0) {
            run.ReportFailure(job.Name, TRun::FailureText(job));
            return true;
        }
        std::string lines;
        for (std::size_t i = 0; i < job.Values.size(); ++i) {
            const std::optional<std::vector<unsigned char>> bytes = FromHex(digest::MultiToStr(job.Values[i]));
            const std::vector<unsigned char> digest = bytes.value_or(std::vector<unsigned char>{});
            // --raw: the digest's bytes alone.
            if (options.Raw) lines.append(digest.begin(), digest.end());
            else AppendDigestLine(lines, format, tags[i], digest, job.Name);
        }
        run.Write(lines);
        job.Values.clear();
        return run.OutputWritten();
    });
}

}  // namespace digestsum
