#include <cstdio>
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

int main(int argc, char** argv) {
    listers::report_broken_pipes();
    digestsum::UseBinaryStandardStreams();
    std::vector<std::string> words = digestsum::CommandLineWords(argc, argv);
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return digestsum::run_digestsum(static_cast<int>(words.size()), pointers.data(), stdout, stderr);
}
