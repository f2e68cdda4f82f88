/*
 * Builds the multidigest report. For each named file it writes a title line, a size line and one
 * line per MD5, SHA-1, SHA-2 and SHA-3 variant, and each digest reads the file again by name.
 * RunReport checks that each file exists before reporting it and stops at the first one that is
 * missing. Errors from the digest library or from allocation are caught per file and printed as a
 * FATAL line, and the next file is still reported. All text goes through a LineOutput, so a test
 * can capture it instead of standard output.
 */
#include "multidigest/report.h"

#include <new>
#include <utility>
#include <string_view>

#include "digest/errors.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "digest/sha2.h"
#include "digest/sha3.h"
#include "digest/stream.h"
#include "multidigest/con_utils.h"

namespace multidigest {

namespace {

// Printed line by line when no file is named; RunReport then returns kExitUsage.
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

// Every value starts in column 16: labels take 13 columns, then two spaces.
constexpr std::size_t kLabelWidth = 13;
// Goes after the label once it is padded to kLabelWidth, which puts every value in column 16.
constexpr std::string_view kSeparator = "  ";

constexpr std::string_view kSHA2Section = "---=[ SHA2 Family ]=---";
constexpr std::string_view kSHA3Section = "---=[ SHA3 Family ]=---";

// The SHA-2 and SHA-3 lines are labelled with the member names of the size
// enumerations, in enumeration order.
using digest::TKeccakHashSize;
using digest::TSHA2HashSize;

// The order of this table is the order of the SHA-2 lines in the report.
constexpr std::pair<TSHA2HashSize, std::string_view> kSHA2Lines[] = {
    {TSHA2HashSize::sha224, "sha224"},         {TSHA2HashSize::sha256, "sha256"},
    {TSHA2HashSize::sha384, "sha384"},         {TSHA2HashSize::sha512, "sha512"},
    {TSHA2HashSize::sha512_224, "sha512_224"}, {TSHA2HashSize::sha512_256, "sha512_256"},
};

constexpr std::pair<TKeccakHashSize, std::string_view> kSHA3Lines[] = {
    {TKeccakHashSize::Keccak224, "Keccak224"}, {TKeccakHashSize::Keccak256, "Keccak256"},
    {TKeccakHashSize::Keccak384, "Keccak384"}, {TKeccakHashSize::Keccak512, "Keccak512"},
    {TKeccakHashSize::Keccak_b, "Keccak_b"},   {TKeccakHashSize::SHA3_224, "SHA3_224"},
    {TKeccakHashSize::SHA3_256, "SHA3_256"},   {TKeccakHashSize::SHA3_384, "SHA3_384"},
    {TKeccakHashSize::SHA3_512, "SHA3_512"},   {TKeccakHashSize::SHAKE128, "SHAKE128"},
    {TKeccakHashSize::SHAKE256, "SHAKE256"},
};

// Output length asked of every SHA-3 family member; the fixed-length ones
// ignore it.
constexpr std::uint32_t kSHA3Bits = 256;

// The hexadecimal part of the size line is never narrower than 8 digits.
constexpr unsigned kMinHexDigits = 8;

constexpr std::string_view kNotFoundHead = "[!] ERROR: File ";
constexpr std::string_view kNotFoundTail = " not found. Aborting!";
constexpr std::string_view kFatalHead = ">>>>>> FATAL:  ";
constexpr std::string_view kFatalMiddle = " error raised, with message: ";

// resize pads a short label with spaces and cuts a longer one to 13 columns; "SHA1 (sha160)" is
// exactly 13 and fits.
void WriteValueLine(LineOutput& out, std::string_view label, const std::string& value) {
    std::string line(label);
    line.resize(kLabelWidth, ' ');
    line.append(kSeparator).append(value);
    out.WriteLine(line);
}

// The size line and the digest lines of one file, each digest reading the
// file afresh. A digest is complete before its line is printed, so an error
// never leaves half a line.
void ReportFile(LineOutput& out, const std::string& name) {
    // The file is opened only to take its size. The inner block closes it before the digest
    // functions open it again by name.
    std::int64_t size;
    {
        digest::TFileStream file(name);
        size = file.Size();
    }
    out.WriteLine(SizeLine(size));
    WriteValueLine(out, "MD5", digest::MD5ToStr(digest::FileMD5(name)));
    WriteValueLine(out, "SHA1 (sha160)", digest::SHA1ToStr(digest::FileSHA1(name)));
    out.WriteLine(kSHA2Section);
    // The binding named size hides the file size inside the loop; that size has already been
    // printed.
    for (const auto& [size, label] : kSHA2Lines) {
        WriteValueLine(out, label, digest::SHA2ToStr(digest::FileSHA2(size, name)));
    }
    out.WriteLine(kSHA3Section);
    for (const auto& [size, label] : kSHA3Lines) {
        WriteValueLine(out, label, digest::SHA3ToStr(digest::FileSHA3(size, name, kSHA3Bits)));
    }
}

// The blank line sets the error apart from the lines already printed for this file.
void ReportError(LineOutput& out, const char* className, const std::string& message) {
    out.WriteLine("");
    std::string line(kFatalHead);
    line.append(className).append(kFatalMiddle).append(message);
    out.WriteLine(line);
}

}  // namespace

std::string SizeLine(std::int64_t size) {
    unsigned hexDigits = kMinHexDigits;
    while (hexDigits < 16 && (static_cast<std::uint64_t>(size) >> (4 * hexDigits)) != 0) ++hexDigits;
    std::string line("Filesize");
    line.resize(kLabelWidth, ' ');
    line.append(kSeparator);
    line += con_utils::IntToGroupedStr(size);
    line += "  (";
    line += con_utils::IntToHexStr(static_cast<std::uint64_t>(size), hexDigits);
    line += ") hex";
    return line;
}

int RunReport(const std::vector<std::string>& names, LineOutput& out) {
    // With no arguments, only the usage text is written.
    if (names.empty()) {
        for (std::string_view line : kUsage) out.WriteLine(line);
        return kExitUsage;
    }
    for (const std::string& name : names) {
        // A missing name ends the whole run with kExitNotFound. Files before it have already been
        // reported; files after it are not looked at.
        if (!con_utils::FileExists(name)) {
            std::string line(kNotFoundHead);
            line.append(name).append(kNotFoundTail);
            out.WriteLine(line);
            return kExitNotFound;
        }
        // The name is cut to kMaxText before it goes to TitleLine, which cuts the finished title
        // to 255 bytes again.
        out.WriteLine(con_utils::TitleLine(std::string_view(name).substr(0, con_utils::kMaxText)));
        try {
            ReportFile(out, name);
        } catch (const digest::Exception& error) {
            ReportError(out, error.ClassName(), error.Message());
        } catch (const std::bad_alloc&) {
            // An allocation failure is reported with the text of a default EOutOfMemory, so it
            // reads the same as the library's own error.
            const digest::EOutOfMemory error;
            ReportError(out, error.ClassName(), error.Message());
        }
        // A blank line closes each file's section, including one that ended in an error.
        out.WriteLine("");
    }
    // Reached only when every name existed; kExitOk is returned even if some file's report ended
    // in a FATAL line.
    return kExitOk;
}

}  // namespace multidigest
