#include "veritag/veritag.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "listers/data_file.h"
#include "listers/output.h"
#include "veritag/option_scanner.h"
#include "veritag/system_error.h"

namespace veritag {

namespace {

constexpr const char* kUsageText =
    "(md5/linux) veritag revision 1.0 (digest suite)\n"
    "\n"
    "usage: veritag [-bv] [-c [file]] | [file...]\n"
    "Generates or checks MD5 Message Digests\n"
    "    -c  check message digests (default is generate)\n"
    "    -v  verbose, print file names when checking\n"
    "    -b  read files in binary mode\n"
    "The input for -c should be the list of message digests and file names\n"
    "that is printed on stdout by this program when it generates digests.\n"
    "Example:\t./veritag.exe -bvc sundry.md5 2> results.txt; grep -v OK  results.txt\n";

constexpr const char* kReadErrorOnStdin = "%s: read error on stdin\n";
constexpr const char* kErrorReading = "%s: error reading %s\n";
constexpr const char* kWriteErrorOnStdout = "%s: write error on stdout\n";
constexpr const char* kCantOpen = "%s: can't open %s\n";
constexpr const char* kUnrecognizedLine = "%s: unrecognized line: ";
constexpr const char* kCheckFailed = "%s: MD5 check failed for '%s'\n";
constexpr const char* kVerboseOk = "OK\n";
constexpr const char* kVerboseFailed = "FAILED\n\tOriginal MD5=";
constexpr const char* kVerboseChangedTo = " changed to MD5=";
constexpr const char* kFailedSummary = "%s: %d of %d file(s) failed MD5 check\n";
constexpr const char* kNoFilesChecked = "%s: no files checked\n";
constexpr const char* kFatal = "%s: %s\n";

// The verbose name column starts this wide and widens for longer names.
constexpr int kNameColumnWidth = 14;
// Digest, separator and marker in front of the name of a list entry.
constexpr std::size_t kDigestDigits = 32;
constexpr std::size_t kNameOffset = kDigestDigits + 2;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

int usage(const Settings& settings) {
    std::fputs(kUsageText, settings.err);
    return kExitTrouble;
}

// A digest line that never reached standard output must not pass for
// success: the list written there would be incomplete.
int finish_output(const Settings& settings, int status) {
    if (std::fflush(settings.out) != 0 || std::ferror(settings.out)) {
        std::fprintf(settings.err, kWriteErrorOnStdout, settings.program);
        return kExitTrouble;
    }
    return status;
}

// Whether standard output has failed; if so, its message is written.
bool output_failed(const Settings& settings) {
    if (!std::ferror(settings.out)) return false;
    std::fprintf(settings.err, kWriteErrorOnStdout, settings.program);
    return true;
}

int generate_stdin(const Settings& settings, std::FILE* in) {
    Md5Digest digest;
    if (listers::digest_stream<listers::Md5>(in, digest, kStreamRequestSize) != 0) {
        std::fprintf(settings.err, kReadErrorOnStdin, settings.program);
        return kExitTrouble;
    }
    listers::print_hex(settings.out, digest);
    std::fputc('\n', settings.out);
    if (output_failed(settings)) return kExitTrouble;
    return finish_output(settings, kExitOk);
}

int generate_files(const Settings& settings, int count, char* const names[]) {
    int status = kExitOk;
    for (int i = 0; i < count; ++i) {
        const char* name = names[i];
        const listers::DataFile file(name, settings.binary ? "rb" : "r");
        if (!file) {
            report_system_error(settings.err, name, errno);
            status = kExitTrouble;
            continue;
        }
        Md5Digest digest;
        if (listers::digest_stream<listers::Md5>(file.get(), digest, kStreamRequestSize) != 0) {
            std::fprintf(settings.err, kErrorReading, settings.program, name);
            status = kExitTrouble;
            continue;
        }
        listers::print_entry(settings.out, digest, settings.binary ? " *" : "  ", name);
        // The list is broken from here on: no further file is read.
        if (output_failed(settings)) return kExitTrouble;
    }
    return finish_output(settings, status);
}

int check(const Settings& settings, int count, char* const names[], std::FILE* in) {
    if (count > 1) return usage(settings);
    if (count == 0) return check_list(settings, in, nullptr);
    const File list(std::fopen(names[0], "r"));
    if (!list) {
        report_system_error(settings.err, names[0], errno);
        return kExitTrouble;
    }
    return check_list(settings, list.get(), names[0]);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads the rest of a line that did not fit the line buffer, starting with
// the character `first` already taken, up to and including its newline, and
// copies it to `echo` unless that is null.
void finish_line(std::FILE* list, int first, std::FILE* echo) {
    for (int c = first; c != EOF; c = std::getc(list)) {
        if (echo != nullptr) std::fputc(c, echo);
        if (c == '\n') return;
    }
}

// Turns an escaped name back into the name: "\\\\" is a backslash, "\\n" a
// newline and "\\r" a carriage return, as GNU md5sum writes them. Any other
// escape, or a backslash at the end, makes the name unreadable: false.
bool unescape_name(std::string& name) {
    std::string plain;
    plain.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            plain.push_back(name[i]);
            continue;
        }
        if (++i == name.size()) return false;
        switch (name[i]) {
            case '\\': plain.push_back('\\'); break;
            case 'n': plain.push_back('\n'); break;
            case 'r': plain.push_back('\r'); break;
            default: return false;
        }
    }
    name = std::move(plain);
    return true;
}

}  // namespace

int read_list_line(const Settings& settings, std::FILE* list, Md5Digest& digest, std::string& name) {
    char line[kListLineLimit];
    std::size_t length = 0;
    bool has_newline = false;
    while (length < kListLineLimit) {
        const int c = std::getc(list);
        if (c == EOF) break;
        line[length++] = static_cast<char>(c);
        if (c == '\n') {
            has_newline = true;
            break;
        }
    }
    if (std::ferror(list) || length == 0) return kListEnd;

    // A full buffer without a newline: the line goes on unless the input
    // ends here. `rest` is its next character.
    int rest = EOF;
    if (!has_newline && length == kListLineLimit) {
        rest = std::getc(list);
        if (rest == EOF && std::ferror(list)) return kListEnd;
    }
    const bool overlong = rest != EOF;
    const auto skip = [&] {
        if (overlong) finish_line(list, rest, nullptr);
        return kListSkip;
    };

    // A line that starts with a backslash names its file in escaped form
    // (see listers::print_entry); the entry follows the backslash.
    const bool escaped = line[0] == '\\';
    const char* entry = escaped ? line + 1 : line;
    const std::size_t entry_length = escaped ? length - 1 : length;

    for (std::size_t i = 0; i < kDigestDigits; ++i) {
        const int value = i < entry_length ? hex_value(entry[i]) : -1;
        if (value < 0) return skip();
        if (i % 2 == 0) {
            digest[i / 2] = static_cast<unsigned char>(value << 4);
        } else {
            digest[i / 2] = static_cast<unsigned char>(digest[i / 2] | value);
        }
    }
    if (entry_length <= kDigestDigits || entry[kDigestDigits] != ' ') return skip();

    const char marker = entry_length > kDigestDigits + 1 ? entry[kDigestDigits + 1] : '\0';
    if (marker != ' ' && marker != '*') {
        std::fprintf(settings.err, kUnrecognizedLine, settings.program);
        std::fwrite(line, 1, length, settings.err);
        // The message ends with the line's own newline; a last line without
        // one gets none added.
        if (overlong) finish_line(list, rest, settings.err);
        return kListSkip;
    }

    if (overlong) return skip();
    const std::size_t end = has_newline ? entry_length - 1 : entry_length;
    name.assign(entry + kNameOffset, end - kNameOffset);
    if (escaped && !unescape_name(name)) return kListSkip;
    if (name.empty() || name.size() > kListNameLimit) return kListSkip;
    return marker == '*' ? kListBinary : kListText;
}

int check_list(const Settings& settings, std::FILE* list, const char* list_name) {
    int width = kNameColumnWidth;
    int compared = 0;
    int failed = 0;
    int status = kExitOk;
    Md5Digest listed;
    std::string name;
    for (int kind; (kind = read_list_line(settings, list, listed, name)) != kListEnd;) {
        if (kind == kListSkip) continue;
        if (settings.verbose) {
            width = std::max(width, static_cast<int>(name.size()));
            std::fprintf(settings.err, "%-*s ", width, name.c_str());
        }
        // A name holding a NUL byte cannot name a file; opening the part in
        // front of the NUL would check the wrong one.
        const bool binary = kind == kListBinary || settings.binary;
        listers::DataFile file;
        if (name.find('\0') == std::string::npos) file.open(name.c_str(), binary ? "rb" : "r");
        if (!file) {
            std::fprintf(settings.err, kCantOpen, settings.program, name.c_str());
            status = kExitTrouble;
            continue;
        }
        Md5Digest present;
        if (listers::digest_stream<listers::Md5>(file.get(), present, kStreamRequestSize) != 0) {
            std::fprintf(settings.err, kErrorReading, settings.program, name.c_str());
            status = kExitTrouble;
            continue;
        }
        ++compared;
        if (present == listed) {
            if (settings.verbose) std::fputs(kVerboseOk, settings.err);
            continue;
        }
        ++failed;
        if (settings.verbose) {
            std::fputs(kVerboseFailed, settings.err);
            listers::print_hex(settings.err, present);
            std::fputs(kVerboseChangedTo, settings.err);
            listers::print_hex(settings.err, listed);
            std::fputc('\n', settings.err);
        } else {
            std::fprintf(settings.err, kCheckFailed, settings.program, name.c_str());
        }
    }
    // The entries after a failed read of the list went unchecked; that must
    // not end as a clean run.
    if (std::ferror(list)) {
        if (list_name == nullptr) {
            std::fprintf(settings.err, kReadErrorOnStdin, settings.program);
        } else {
            std::fprintf(settings.err, kErrorReading, settings.program, list_name);
        }
        status = kExitTrouble;
    }
    if (failed != 0 && settings.verbose) {
        std::fprintf(settings.err, kFailedSummary, settings.program, failed, compared);
    }
    if (compared == 0) {
        std::fprintf(settings.err, kNoFilesChecked, settings.program);
        return kExitNothingChecked;
    }
    if (status != kExitOk) return status;
    return failed != 0 ? kExitMismatch : kExitOk;
}

int run_veritag(int argc, char* argv[], std::FILE* in, std::FILE* out, std::FILE* err) {
    Settings settings;
    if (argc > 0 && argv[0] != nullptr) settings.program = argv[0];
    settings.out = out;
    settings.err = err;

    OptionScanner scanner;
    scanner.errors = err;
    for (int option; (option = scanner.scan_option(argc, argv, kOptionString)) != -1;) {
        switch (option) {
            case 'c': settings.check = true; break;
            case 'v': settings.verbose = true; break;
            case 'b': settings.binary = true; break;
            default: return usage(settings);
        }
    }
    const int count = scanner.optind < argc ? argc - scanner.optind : 0;
    char* const* operands = argv + scanner.optind;

    try {
        if (settings.check) return check(settings, count, operands, in);
        if (count == 0) return generate_stdin(settings, in);
        return generate_files(settings, count, operands);
    } catch (const std::bad_alloc&) {
        listers::report_memory_exhausted(err, settings.program);
        return kExitTrouble;
    } catch (const std::exception& error) {
        std::fprintf(err, kFatal, settings.program, error.what());
        return kExitTrouble;
    }
}

}  // namespace veritag
