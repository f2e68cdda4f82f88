#include "multidigest/con_utils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "multidigest/console.h"

namespace con_utils {

namespace {

std::uint32_t g_consoleWidth = 80;

// Widths from this value up are not supported and draw the warning.
constexpr std::uint32_t kWidestSupported = 252;
constexpr std::uint32_t kNarrowestTitle = 16;
constexpr std::uint32_t kNarrowTitleFallback = 79;

constexpr std::string_view kTitleOpen = "----=[ ";
constexpr std::string_view kTitleClose = " ]=----";

constexpr std::string_view kUnsupportedVideoMode = " - ERROR: Unsupported video mode!\a";
constexpr std::string_view kNoConsoleHandle =
    "CWSTRING/CRT2CON: Can not get console handle for output, aborting!";

constexpr int kStatusNoOutput = 1;

// The one line on standard error when standard output fails: a report that
// cannot be written must not end as a success, nor silently.
constexpr const char* kOutputFailed = "multidigest: error writing standard output: %s\n";

// Ends the program at the first output that could not be written (a full
// disk, a reader that went away, a closed handle): the rest of the report
// would be lost as well. Standard output is not flushed again on the way out.
[[noreturn]] void OutputFailed(int error) {
    std::fprintf(stderr, kOutputFailed, std::strerror(error != 0 ? error : EIO));
    std::_Exit(kStatusNoOutput);
}

}  // namespace

std::uint32_t ConsoleWidth() { return g_consoleWidth; }

void MeasureConsoleWidth() { g_consoleWidth = console::MeasureWidth(); }

void StartupSection() {
    if (g_consoleWidth <= kWidestSupported) return;
    console::WriteConsoleLine("");
    console::WriteConsoleLine("WARNING:  Your terminal resolution (width=" +
                              std::to_string(g_consoleWidth) +
                              ") is not supported by this program");
    console::WriteConsoleLine(
        "and may produce strange program outputs or malfunction! Please reduce to 250 chars!");
    console::WriteConsoleLine("");
}

void CRT2CON() {
    console::ReportBrokenPipes();
    std::clearerr(stdout);
    if (console::StdoutHandleWritable()) return;
    WriteLine("Con_Utils: " + console::ExecutablePath() + std::string(kUnsupportedVideoMode));
    WriteLine(kNoConsoleHandle);
    EndProgram(kStatusNoOutput);
}

void WriteLine(std::string_view text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                         std::fputs("\r\n", stdout) != EOF && std::fflush(stdout) == 0;
    if (!written) OutputFailed(errno);
}

multidigest::LineOutput& StandardOutput() {
    struct Console final : multidigest::LineOutput {
        void WriteLine(std::string_view text) override { con_utils::WriteLine(text); }
    };
    static Console console;
    return console;
}

bool FileExists(const std::string& name) {
    if (name.find_first_of("?*") != std::string::npos) return false;
    struct stat info {};
    return !name.empty() && ::stat(name.c_str(), &info) == 0;
}

std::uint32_t TitleWidth() {
    const std::uint32_t width = std::min<std::uint32_t>(kMaxText, g_consoleWidth);
    return width < kNarrowestTitle + 2 ? kNarrowTitleFallback : width - 2;
}

std::string TitleLine(std::string_view name) {
    std::string title;
    title.append(kTitleOpen).append(name).append(kTitleClose);
    if (title.size() > kMaxText) title.resize(kMaxText);
    if (title.size() < TitleWidth()) title.resize(TitleWidth(), '-');
    return title;
}

std::string IntToGroupedStr(std::int64_t value) {
    if (value < 1000) {
        char text[24];
        std::snprintf(text, sizeof text, "%3lld", static_cast<long long>(value));
        return text;
    }
    std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) grouped.push_back('.');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

std::string IntToHexStr(std::uint64_t value, unsigned digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(digits, '0');
    for (auto it = text.rbegin(); it != text.rend() && value != 0; ++it, value >>= 4) {
        *it = kDigits[value & 0x0F];
    }
    return text;
}

void EndProgram(int status) {
    if (console::StdoutIsTerminal()) console::SpeakerOff();
    errno = 0;
    if (std::fclose(stdout) != 0) OutputFailed(errno);
    std::exit(status);
}

}  // namespace con_utils
