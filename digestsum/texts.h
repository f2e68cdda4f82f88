// What every part of digestsum writes alike: the program's name in its
// messages, the usage hint and the exit statuses.
#pragma once

namespace digestsum {

enum ExitStatus : int {
    kExitOk = 0,
    // A usage error, an operand that could not be read, a list line that did
    // not match, or standard output that could not be written.
    kExitFailure = 1,
};

inline constexpr const char* kProgramName = "digestsum";
inline constexpr const char* kTryHelp = "Try '%s --help' for more information.\n";
// The operand and the list name that stand for standard input.
inline constexpr const char* kStandardInputOperand = "-";
inline constexpr const char* kStandardInputName = "standard input";
// The most threads -j takes.
inline constexpr unsigned kMaxThreads = 1024;

}  // namespace digestsum
