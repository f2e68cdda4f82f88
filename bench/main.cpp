// Runs every registered benchmark and ends with the table of ratios ours /
// OpenSSL.
#include "ratio_reporter.h"

int main(int argc, char** argv) { return RunWithRatios(argc, argv); }
