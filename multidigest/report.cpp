#include "multidigest/report.h"

#include <new>
#include <string_view>

#include "digest/errors.h"
#include "digest/md5.h"
#include "digest/stream.h"
#include "multidigest/con_utils.h"

namespace multidigest {

namespace {

using con_utils::WriteLine;

constexpr std::string_view kUsage[] = {
    "usage: multidigest file(s)      (c) the multidigest authors",
    "",
    "Prints various MD5, SHA1, SHA2, SHA3 hashes (Keccak) for the file(s) passed",
    "on the command line argument.   SHA3_256 => SHA3 commonly used",
    "Keccak_b, SHAKE128 and SHAKE256 uses a variable hash length,",
    "we use 256 bits here.",
    "",
    "Multidigest reads the file for each hash from disk and is for this reason very",
    "slow on big files, but on the other hand does not need to allocate e.g.",
    "for a Double-DVD 9 GB of memory :-)",
    "",
    "multidigest/report.cpp, revision 1, 2026-12-13",
};

// Every value starts in column 16, after a 15-column label.
constexpr std::string_view kSizeLabel = "Filesize       ";
constexpr std::string_view kMD5Label = "MD5            ";

constexpr unsigned kMinHexDigits = 8;

constexpr std::string_view kNotFoundHead = "[!] ERROR: File ";
constexpr std::string_view kNotFoundTail = " not found. Aborting!";
constexpr std::string_view kFatalHead = ">>>>>> FATAL:  ";
constexpr std::string_view kFatalMiddle = " error raised, with message: ";

void WriteValueLine(std::string_view label, const std::string& value) {
    std::string line(label);
    line += value;
    WriteLine(line);
}

// The size line and the digest lines of one file. Each digest is complete
// before its line is printed, so an error never leaves half a line.
void ReportFile(const std::string& name) {
    std::int64_t size;
    {
        digest::TFileStream file(name);
        size = file.Size();
    }
    WriteLine(SizeLine(size));
    WriteValueLine(kMD5Label, digest::MD5ToStr(digest::FileMD5(name)));
}

void ReportError(const char* className, const std::string& message) {
    WriteLine("");
    std::string line(kFatalHead);
    line.append(className).append(kFatalMiddle).append(message);
    WriteLine(line);
}

}  // namespace

std::string SizeLine(std::int64_t size) {
    unsigned hexDigits = kMinHexDigits;
    while (hexDigits < 16 && (static_cast<std::uint64_t>(size) >> (4 * hexDigits)) != 0) ++hexDigits;
    std::string line(kSizeLabel);
    line += con_utils::IntToGroupedStr(size);
    line += "  (";
    line += con_utils::IntToHexStr(static_cast<std::uint64_t>(size), hexDigits);
    line += ") hex";
    return line;
}

int RunReport(const std::vector<std::string>& names) {
    if (names.empty()) {
        for (std::string_view line : kUsage) WriteLine(line);
        return kExitUsage;
    }
    for (const std::string& name : names) {
        if (!con_utils::FileExists(name)) {
            std::string line(kNotFoundHead);
            line.append(name).append(kNotFoundTail);
            WriteLine(line);
            return kExitNotFound;
        }
        WriteLine(con_utils::TitleLine(std::string_view(name).substr(0, con_utils::kMaxText)));
        try {
            ReportFile(name);
        } catch (const digest::Exception& error) {
            ReportError(error.ClassName(), error.Message());
        } catch (const std::bad_alloc&) {
            const digest::EOutOfMemory error;
            ReportError(error.ClassName(), error.Message());
        }
        WriteLine("");
    }
    return kExitOk;
}

}  // namespace multidigest
