// The file form of the many-message digests as a small program, so that
// tests can run it with the fault-injection library preloaded:
//   lanes_probe THREADS SET FILE...
// SET is "all" (the nineteen, variable lengths 256 bits) or "md5". Prints one
// line per file, in order: "NAME: VALUE VALUE ..." or "NAME: CLASS: MESSAGE".
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "digest/errors.h"
#include "digest/lanes.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const unsigned threads = static_cast<unsigned>(std::atoi(argv[1]));
    const digest::TMultiSet set =
        std::string(argv[2]) == "all" ? digest::TMultiSet::All(256) : digest::TMultiSet().AddMD5();
    const std::vector<std::string> names(argv + 3, argv + argc);
    digest::TLanesOptions options;
    options.Threads = threads;
    digest::FileLanes(
        set, names,
        [&](std::size_t index, digest::TLanesFileResult& result) {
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
        },
        options);
    return 0;
}
