// What differs between the Linux and the Windows build of digestsum: the
// command line's words, the names of files as the library opens them, the
// folders of --recursive, the processors available and whether a stream is
// a terminal.
// Names are UTF-8 on Windows (converted from and to the system's wide
// characters here), bytes as they are elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace digestsum {

// The command line as UTF-8 words: on Windows from the wide-character command
// line, so that names outside the ANSI code page arrive whole; elsewhere the
// words as they are.
std::vector<std::string> CommandLineWords(int argc, char** argv);

// The processors this process may run on; at least 1.
unsigned UsableProcessors();

bool IsTerminal(std::FILE* stream);

// Standard input and output in binary mode (Windows); nothing elsewhere.
void UseBinaryStandardStreams();

// Writes all of `bytes` to the stream's file in as few writes as the system
// takes, after what the stream itself holds; 0, or the errno of the write
// that failed. A stream without a file of its own (a string stream) is
// written through the stream.
int WriteOutput(std::FILE* out, std::string_view bytes);

enum class TFileKind { Regular, Directory, SymbolicLink, Other };

struct TFileStatus {
    int Error = 0;  // errno of a failed look-up; the rest is then unset
    TFileKind Kind = TFileKind::Other;
    std::int64_t Size = 0;
};

// The file a name leads to (links followed), or the name itself (not followed).
TFileStatus StatusOf(const std::string& name, bool followLinks);

// The entries of a folder, "." and ".." left out, in no particular order;
// on failure `error` is set.
std::vector<std::string> FolderEntries(const std::string& folder, int& error);

// A name as the library opens it: the bytes themselves, or on Windows the
// wide characters of its UTF-8.
std::filesystem::path NativePath(const std::string& name);

}  // namespace digestsum
