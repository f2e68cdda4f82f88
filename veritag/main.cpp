#include <cstdio>

#include "veritag/veritag.h"

int main(int argc, char** argv) { return veritag::run_veritag(argc, argv, stdin, stdout, stderr); }
