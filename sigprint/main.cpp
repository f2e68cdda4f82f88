#include <cstdio>

#include "listers/output.h"
#include "sigprint/sigprint.h"

#ifdef _WIN32
// Off: the C runtime must not expand wildcards in the arguments, so that
// every word reaches the program exactly as it was written.
extern "C" {
int _dowildcard = 0;
}
#endif

int main(int argc, char** argv) {
    listers::report_broken_pipes();
    return sigprint::run_sigprint(argc, argv, stdout, stderr);
}
