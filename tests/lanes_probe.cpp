// The file forms of the many-message digests as a small program, so that
// tests can run them with the fault-injection library preloaded:
//   lanes_probe THREADS SET FILE...
//   lanes_probe THREADS SET --jobs FILE...
// SET is "all" (the nineteen, variable lengths 256 bits), "blake" (BLAKE2b,
// BLAKE2s and BLAKE3 at their longest or default lengths) or "md5". The first
// form digests the files through FileLanes, the second through DigestJobs
// (anything but a folder, "-" standard input). Prints one line per file, in
// order: "NAME: VALUE VALUE ..." or "NAME: CLASS: MESSAGE".
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "digest/catalogue.h"
#include "digest/errors.h"
#include "digest/lanes.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const unsigned threads = static_cast<unsigned>(std::atoi(argv[1]));
    const std::string name = argv[2];
    const digest::TMultiSet set = name == "all"     ? digest::TMultiSet::All(256)
                                  : name == "blake" ? digest::TMultiSet()
                                                          .Add(*digest::FindDigest("blake2b"), 0)
                                                          .Add(*digest::FindDigest("blake2s"), 0)
                                                          .Add(*digest::FindDigest("blake3"), 0)
                                                    : digest::TMultiSet().AddMD5();
    const bool jobs = argc > 3 && std::strcmp(argv[3], "--jobs") == 0;
    const std::vector<std::string> names(argv + (jobs ? 4 : 3), argv + argc);
    digest::TLanesOptions options;
    options.Threads = threads;
    const digest::TLanesFileHandler print = [&](std::size_t index, digest::TLanesFileResult& result) {
        std::cout << names[index] << ":";
        if (result.Error) {
            try {
                std::rethrow_exception(result.Error);
            } catch (const digest::Exception& error) {
                std::cout << ' ' << error.ClassName() << ": " << error.Message();
            }
        }
        for (const digest::TMultiValue& value : result.Hash) std::cout << ' ' << digest::MultiToStr(value);
        std::cout << '\n';
    };
    if (!jobs) {
        digest::FileLanes(set, names, print, options);
        return 0;
    }
    std::size_t next = 0;
    digest::DigestJobs(
        [&](digest::TDigestJob& job) {
            if (next == names.size()) return false;
            const std::string& name = names[next++];
            if (name == "-") {
                job.Input = digest::TFileStream::StandardInput();
            } else {
                job.FileName = name;
            }
            job.Set = set;
            return true;
        },
        print, options);
    return 0;
}
