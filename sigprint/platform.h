// What differs between the Linux and the Windows build of sigprint. The
// standard streams need nothing here: the Windows C runtime opens them in
// text mode, which writes every newline as CR LF.
#pragma once

#ifndef _WIN32
#include <csignal>
#endif

namespace sigprint {

// First line of the usage text; it names the build.
#ifdef _WIN32
inline constexpr const char* kRevisionLine = "sigprint revision 1.0 (sha1/win32)\n";
#else
inline constexpr const char* kRevisionLine = "sigprint revision 1.0 (sha1/linux)\n";
#endif

// Lets a write to a pipe whose reader has gone fail with EPIPE, reported as
// a write error, instead of ending the program silently by SIGPIPE. Windows
// has no such signal.
inline void report_broken_pipes() {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace sigprint
