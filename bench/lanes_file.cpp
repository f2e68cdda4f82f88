// The tiny program that programs.py times beside b3sum and b2sum on many
// small files: the named files through FileLanes, one digest of the
// catalogue at its default length, printed in lower case as those programs
// print them.
//
//   lanes_file <digest> <threads> <file>...      (lanes_file blake3 1 f0000 f0001 ...)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "digest/catalogue.h"
#include "digest/errors.h"
#include "digest/lanes.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: lanes_file <digest> <threads> <file>...\n");
        return 2;
    }
    const digest::TDigestInfo* row = digest::FindDigest(argv[1]);
    if (row == nullptr) {
        std::fprintf(stderr, "lanes_file: unknown digest %s\n", argv[1]);
        return 2;
    }
    digest::TLanesOptions options;
    options.Threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    const std::vector<std::string> names(argv + 3, argv + argc);
    int status = 0;
    digest::FileLanes(
        digest::TMultiSet().Add(*row, 0), names,
        [&](std::size_t index, digest::TLanesFileResult& result) {
            if (result.Error) {
                try {
                    std::rethrow_exception(result.Error);
                } catch (const digest::Exception& error) {
                    std::fprintf(stderr, "lanes_file: %s\n", error.what());
                }
                status = 1;
                return;
            }
            std::string text = digest::MultiToStr(result.Hash[0]);
            for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
            std::printf("%s  %s\n", text.c_str(), names[index].c_str());
        },
        options);
    return status;
}
