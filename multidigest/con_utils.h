// The reporter's console utilities: start-up warning, CR LF standard output,
// title line, existence test, the number formats of the size line and the
// orderly end of the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "multidigest/line_output.h"

namespace con_utils {

// Longest text that TitleLine produces and the name part it gets.
inline constexpr std::size_t kMaxText = 255;

// Terminal columns, measured once by MeasureConsoleWidth (80 until then).
std::uint32_t ConsoleWidth();
void MeasureConsoleWidth();

// Prints the width warning when the terminal has 253 columns or more.
void StartupSection();

// Switches standard output to CR LF lines. When standard output cannot be
// used it prints its error lines and ends the program with status 1.
void CRT2CON();

// Writes one line to standard output, ended by CR LF. When it cannot be
// written, one line on standard error names the failure and the program ends
// with status 1.
void WriteLine(std::string_view text);

// Standard output as a line output: every line through WriteLine.
multidigest::LineOutput& StandardOutput();

// An entry of that name exists (links followed) and the name holds neither
// "?" nor "*".
bool FileExists(const std::string& name);

// 16 to 253, or 79 for consoles narrower than 18 columns.
std::uint32_t TitleWidth();

// "----=[ name ]=----", cut at 255 bytes, filled with "-" to TitleWidth.
std::string TitleLine(std::string_view name);

// Decimal digits grouped by threes with "."; below 1000 the plain number
// right-aligned in three columns.
std::string IntToGroupedStr(std::int64_t value);

// Exactly `digits` upper-case hexadecimal digits of the value's low bits.
std::string IntToHexStr(std::uint64_t value, unsigned digits);

// Silences the speaker on a terminal, closes standard output and exits; a
// failed close ends the program as a failed WriteLine does.
[[noreturn]] void EndProgram(int status);

}  // namespace con_utils
