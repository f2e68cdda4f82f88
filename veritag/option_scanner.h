// The command-line option scanner of veritag. It follows the calling
// convention of POSIX getopt: call it with the argument count, the argument
// words and an option string ("ab:c", a ":" after a letter that takes an
// argument) until it returns -1; the scanner's state lives in the variables
// below. Unlike getopt it returns 0 after an error, and a word beginning with
// "+" is handed back whole as the option "+".
#pragma once

#include <cstdio>

namespace veritag {

// Index of the next argument word to scan; the operands start here once the
// scanner has returned -1.
extern int optind;
// Non-zero: the scanner reports errors itself on option_error_stream.
extern int opterr;
// Argument of the last option that takes one, the rest of a "+" word, or
// null.
extern char* optarg;
// Where the scanner's error messages go; standard error unless changed.
extern std::FILE* option_error_stream;

// Returns the option character, '+' for a word beginning with "+", -1 at the
// first operand, after "--" or at the end of the words, and 0 after an
// unknown option character (or ":") or an option missing its argument.
int scan_option(int argc, char* const argv[], const char* options);

// Sets the scanner back to the start of a command line.
void reset_scan_option();

}  // namespace veritag
