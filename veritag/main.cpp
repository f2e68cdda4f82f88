/*
 * Entry point: runs veritag over stdin, stdout and stderr, returning its status.
 */
#include <cstdio>

#include "listers/output.h"
#include "veritag/veritag.h"

int main(int argc, char** argv) {
    listers::report_broken_pipes();
    return veritag::run_veritag(argc, argv, stdin, stdout, stderr);
}
