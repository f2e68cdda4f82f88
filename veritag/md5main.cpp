// The Windows console build of veritag: the plain MD5 lister.
#include <cstdio>

#include "listers/output.h"
#include "veritag/md5_lister.h"

// Off: the C runtime must not expand wildcards in the arguments, so that
// every word reaches the lister exactly as it was written.
extern "C" {
int _dowildcard = 0;
}

int main(int argc, char** argv) {
    listers::report_broken_pipes();
    return veritag::run_md5_lister(argc, argv, stdout, stderr);
}
