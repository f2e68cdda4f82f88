#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "digestsum/digestsum.h"
#include "digestsum/platform.h"
#include "listers/output.h"

#ifdef _WIN32
// Off: the C runtime must not expand wildcards in the arguments, so that
// every word reaches the program exactly as it was written.
extern "C" {
int _dowildcard = 0;
}
#endif

// A reader of standard output that goes away (`digestsum -r tree | head -1`)
// ends the program quietly by SIGPIPE, as it ends coreutils' tools: its
// default action is left as it is.
int main(int argc, char** argv) {
    digestsum::UseBinaryStandardStreams();
    try {
        std::vector<std::string> words = digestsum::CommandLineWords(argc, argv);
        std::vector<char*> pointers;
        for (std::string& word : words) pointers.push_back(word.data());
        pointers.push_back(nullptr);
        return digestsum::run_digestsum(static_cast<int>(words.size()), pointers.data(), stdout, stderr);
    } catch (const std::bad_alloc&) {
        listers::report_memory_exhausted(stderr, digestsum::kProgramName);
        return digestsum::kExitFailure;
    }
}
