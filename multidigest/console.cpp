/*
 * Linux console layer for the reporter. It asks handle 1 about itself through isatty, ioctl and
 * fcntl, reads the executable path from /proc, and writes plain LF lines; con_utils builds its
 * start-up checks and CR LF output on these calls.
 */
#include "multidigest/console.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace console {

namespace {
constexpr std::uint32_t kDefaultWidth = 80;
}

std::uint32_t MeasureWidth() {
    winsize size{};
    // A reported width of zero counts as unknown, so callers never see a width of 0.
    if (!StdoutIsTerminal() || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
        return kDefaultWidth;
    }
    return size.ws_col;
}

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool StdoutHandleWritable() {
    int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    // Only the access-mode bits are compared: write-only and read-write handles pass, and a closed
    // handle fails because fcntl returns -1.
    return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

void ReportBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

void WriteConsoleLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void SpeakerOff() { (void)::ioctl(STDOUT_FILENO, KIOCSOUND, 0); }

std::string ExecutablePath() {
    char path[4096];
    // readlink writes no terminator, so the text is built from the returned length; a failure (-1)
    // or an empty result gives an empty string.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace console
