#include <csignal>
#include <cstdio>

#include "veritag/veritag.h"

int main(int argc, char** argv) {
    // A reader of standard output that went away makes the writes fail with
    // EPIPE, reported as a write error, instead of a silent end by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    return veritag::run_veritag(argc, argv, stdin, stdout, stderr);
}
