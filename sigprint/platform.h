// What differs between the Linux and the Windows build of sigprint. The
// standard streams need nothing here: the Windows C runtime opens them in
// text mode, which writes every newline as CR LF.
#pragma once

namespace sigprint {

// First line of the usage text; it names the build.
#ifdef _WIN32
inline constexpr const char* kRevisionLine = "sigprint revision 1.0 (sha1/win32)\n";
#else
inline constexpr const char* kRevisionLine = "sigprint revision 1.0 (sha1/linux)\n";
#endif

}  // namespace sigprint
