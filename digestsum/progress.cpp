/*
 * Formats and draws the progress line. Advance and Current record work from the reader threads,
 * Tick decides whether a redraw is due, and Draw and ClearLocked touch standard error only with
 * the mutex held. The done count is atomic, so readers add to it without the lock. A redraw that
 * finds the lock taken is skipped rather than waited for.
 */
#include "digestsum/progress.h"

#include <cinttypes>

namespace digestsum {

namespace {

// No line during the first second; then at most five redraws a second.
constexpr std::chrono::milliseconds kFirstDraw{1000};
constexpr std::chrono::milliseconds kRedraw{200};
// Back to the line's start and erase to its end.
constexpr const char* kClearLine = "\r\x1b[K";
// The longest current-file name shown; longer ones keep their end.
constexpr std::size_t kShownName = 40;

// Divides by 1024 until the value is under 1024 or the unit is TiB: 1536 gives "1.5 KiB", while
// 1000 stays "1000 B".
std::string Bytes(double bytes) {
    static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    while (bytes >= 1024 && unit + 1 < std::size(kUnits)) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
    return text;
}

std::string Duration(double seconds) {
    // Rounds to whole seconds, then shows hours:minutes:seconds: 3725.4 gives "1:02:05".
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

}  // namespace

std::string ProgressLine(std::int64_t done, std::int64_t total, double seconds, const std::string& name) {
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::string line = Bytes(static_cast<double>(done)) + " of " + Bytes(static_cast<double>(total));
    // The percentage is truncated, so 999 of 1000 shows 99%; with a total of 0 (not known) no
    // percentage is shown.
    if (total > 0) line += " (" + std::to_string(done * 100 / total) + "%)";
    line += ", " + Bytes(rate) + "/s";
    // Time left is shown only when there is a rate and done has not run past total.
    if (rate > 0 && total >= done) line += ", " + Duration(static_cast<double>(total - done) / rate) + " left";
    std::string shown = name;
    for (char& c : shown) {
        // Control characters become '?' so that a name cannot move the cursor or break the line.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    // A name longer than 40 characters keeps its last 37 after "...", 40 characters in all.
    if (shown.size() > kShownName) shown = "..." + shown.substr(shown.size() - kShownName + 3);
    if (!shown.empty()) line += ", " + shown;
    return line;
}

TProgress::TProgress(std::FILE* err, bool enabled, std::int64_t totalBytes)
    : err_(err), enabled_(enabled), total_(totalBytes), start_(TClock::now()), lastDraw_(start_) {}

TProgress::~TProgress() { Clear(); }

void TProgress::Advance(std::uint64_t bytes) {
    if (!enabled_) return;
    done_ += static_cast<std::int64_t>(bytes);
    Tick();
}

void TProgress::Current(const std::string& name) {
    if (!enabled_) return;
    {
        const std::lock_guard lock(mutex_);
        current_ = name;
    }
    Tick();
}

void TProgress::Tick() {
    if (!enabled_) return;
    const TClock::time_point now = TClock::now();
    // Nothing is drawn in the first second, so a short run leaves no trace on standard error.
    if (now - start_ < kFirstDraw) return;
    // With try_to_lock, a thread that finds another one drawing or writing a message returns at
    // once instead of waiting for it.
    const std::unique_lock lock(mutex_, std::try_to_lock);
    // The first draw comes as soon as it is allowed; each later one waits 200 ms after the
    // previous draw.
    if (!lock.owns_lock() || (shown_ && now - lastDraw_ < kRedraw)) return;
    Draw(now);
}

void TProgress::Draw(TClock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(err_, "%s%s", kClearLine, ProgressLine(done_, total_, seconds, current_).c_str());
    std::fflush(err_);
    shown_ = true;
    lastDraw_ = now;
}

void TProgress::Clear() {
    if (!enabled_) return;
    const std::lock_guard lock(mutex_);
    ClearLocked();
}

void TProgress::ClearLocked() {
    // Only a line that was drawn is erased, so a run that never drew writes no escape codes.
    if (!shown_) return;
    std::fputs(kClearLine, err_);
    std::fflush(err_);
    shown_ = false;
}

}  // namespace digestsum
