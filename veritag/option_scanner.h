// The command-line option scanner of veritag. It follows the calling
// convention of POSIX getopt: call scan_option with the argument count, the
// argument words and an option string ("ab:c", a ":" after a letter that
// takes an argument) until it returns -1. Its state lives in the scanner
// object, under the names getopt gives it, rather than in globals. Unlike
// getopt it returns 0 after an error, and a word beginning with "+" is
// handed back whole as the option "+".
#pragma once

#include <cstdio>

namespace veritag {

class OptionScanner {
public:
    // Index of the next argument word to scan; the operands start here once
    // the scanner has returned -1.
    int optind = 1;
    // Non-zero: the scanner reports errors itself on `errors`.
    int opterr = 1;
    // Argument of the last option that takes one, the rest of a "+" word, or
    // null.
    char* optarg = nullptr;
    // Where the scanner's error messages go.
    std::FILE* errors = stderr;

    // Returns the option character, '+' for a word beginning with "+", -1 at
    // the first operand, after "--" or at the end of the words, and 0 after
    // an unknown option character (or ":") or an option missing its
    // argument.
    int scan_option(int argc, char* const argv[], const char* options);

private:
    void report(char* const argv[], const char* text, char option) const;
    void step(const char* word);

    // Position of the next option character within argv[optind]; 1 means a
    // new word is due.
    int position_ = 1;
};

}  // namespace veritag
