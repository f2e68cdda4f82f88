// The Windows layer: names are UTF-8 inside the program and UTF-16 towards
// the system, so that every name the system can hold works, not only those
// of the ANSI code page.
#include "digestsum/platform.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

// The wide-character command line, split as the C runtime splits it for
// wmain; msvcrt.dll exports it (mingw-w64's own start-up calls it).
extern "C" {
struct DigestsumStartupInfo {
    int newmode;
};
int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int wildcards, DigestsumStartupInfo* info);
}

namespace digestsum {

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string converted(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    converted.resize(static_cast<std::size_t>(size - 1));
    return converted;
}

std::wstring Wide(const std::string& text) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 1) return {};
    std::wstring converted(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, converted.data(), size);
    converted.resize(static_cast<std::size_t>(size - 1));
    return converted;
}

}  // namespace

std::vector<std::string> CommandLineWords(int argc, char** argv) {
    int count = 0;
    wchar_t** words = nullptr;
    wchar_t** environment = nullptr;
    DigestsumStartupInfo info{0};
    if (__wgetmainargs(&count, &words, &environment, 0, &info) != 0 || words == nullptr || count != argc) {
        return {argv, argv + argc};
    }
    std::vector<std::string> converted;
    for (int i = 0; i < count; ++i) converted.push_back(Utf8(words[i]));
    return converted;
}

unsigned UsableProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned count = 0;
        for (; process != 0; process &= process - 1) ++count;
        return count;
    }
    return 1;
}

bool IsTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

void UseBinaryStandardStreams() {
    // Standard input is digested byte for byte; standard output stays in
    // text mode, as in the suite's other Windows programs.
    ::_setmode(::_fileno(stdin), _O_BINARY);
}

int WriteOutput(std::FILE* out, std::string_view bytes) {
    errno = 0;
    if (std::fflush(out) != 0) return errno != 0 ? errno : EIO;
    const int fd = ::_fileno(out);
    if (fd < 0) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fflush(out) != 0) {
            return errno != 0 ? errno : EIO;
        }
        return 0;
    }
    // A text-mode handle turns each newline into CR LF as it writes; the
    // count it returns is of the bytes given.
    while (!bytes.empty()) {
        const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int written = ::_write(fd, bytes.data(), piece);
        if (written < 0) return errno;
        if (written == 0) return EIO;
        bytes.remove_prefix(std::min<std::size_t>(static_cast<std::size_t>(written), bytes.size()));
    }
    return 0;
}

TFileStatus StatusOf(const std::string& name, bool) {
    struct _stat64 info {};
    TFileStatus status;
    if (::_wstat64(Wide(name).c_str(), &info) != 0) {
        status.Error = errno;
        return status;
    }
    if ((info.st_mode & _S_IFMT) == _S_IFREG) status.Kind = TFileKind::Regular;
    else if ((info.st_mode & _S_IFMT) == _S_IFDIR) status.Kind = TFileKind::Directory;
    status.Size = static_cast<std::int64_t>(info.st_size);
    return status;
}

std::vector<std::string> FolderEntries(const std::string& folder, int& error) {
    std::vector<std::string> names;
    error = 0;
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW(Wide(folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        error = ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return names;
    }
    do {
        const std::string name = Utf8(entry.cFileName);
        // Links (reparse points) below a folder are not followed.
        if (name != "." && name != ".." && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            names.push_back(name);
        }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
}

std::filesystem::path NativePath(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace digestsum
