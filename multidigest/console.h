// The platform's console layer under the reporter: the terminal width, the
// state of the standard output handle, the speaker and the path of the
// running program. Everything platform-specific of the reporter lives here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// Columns of the terminal on standard output; 80 when standard output is not
// a terminal or the terminal reports no width.
std::uint32_t MeasureWidth();

bool StdoutIsTerminal();

// True when handle 1 is open and can be written to.
bool StdoutHandleWritable();

// Lets a write to a pipe whose reader has gone fail with EPIPE instead of
// ending the program silently by SIGPIPE, so that the failure is reported.
void ReportBrokenPipes();

// Writes one line to standard output with the console's own line end.
void WriteConsoleLine(std::string_view text);

// Silences the speaker of a virtual console; failures are ignored.
void SpeakerOff();

// The path of the running executable, or an empty text when unknown.
std::string ExecutablePath();

}  // namespace console
