#include "digest/engines/choice.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace digest::engines::choice {

namespace {

// 0: not read yet; otherwise 1 + fixed + 2 * report.
std::atomic<int> gMode{0};

int Encode(Mode mode) { return 1 + (mode.fixed ? 1 : 0) + (mode.report ? 2 : 0); }

// The workloads' bytes: a fixed pattern (a linear congruential sequence), so
// that every run and every process measures the same work.
constexpr std::size_t kWorkloadBytes = kMostLanes * kLanesBlocks * 128;
struct Pattern {
    std::uint8_t bytes[kWorkloadBytes];
};
constexpr Pattern MakePattern() {
    Pattern pattern{};
    std::uint32_t x = 0x2545F491u;
    for (std::uint8_t& byte : pattern.bytes) {
        x = x * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(x >> 24);
    }
    return pattern;
}
constexpr Pattern kPattern = MakePattern();

}  // namespace

Mode ParseMode(std::string_view words) noexcept {
    Mode mode;
    while (!words.empty()) {
        const std::size_t comma = words.find(',');
        const std::string_view word = words.substr(0, comma);
        if (word == "fixed") mode.fixed = true;
        if (word == "report") mode.report = true;
        words.remove_prefix(comma == std::string_view::npos ? words.size() : comma + 1);
    }
    return mode;
}

Mode CurrentMode() noexcept {
    int code = gMode.load(std::memory_order_acquire);
    if (code == 0) {
        const char* words = std::getenv("DIGEST_ENGINES");
        int expected = 0;
        gMode.compare_exchange_strong(expected, Encode(ParseMode(words != nullptr ? words : "")),
                                      std::memory_order_acq_rel);
        code = gMode.load(std::memory_order_acquire);
    }
    return {(code - 1) % 2 != 0, (code - 1) / 2 != 0};
}

void SetMode(Mode mode) noexcept { gMode.store(Encode(mode), std::memory_order_release); }

std::size_t PickFastest(std::span<const double> seconds) noexcept {
    if (seconds.empty()) return 0;
    const std::size_t fastest =
        static_cast<std::size_t>(std::min_element(seconds.begin(), seconds.end()) - seconds.begin());
    return seconds[0] >= kLargeGap * seconds[fastest] ? fastest : 0;
}

std::size_t PickFewest(double vectorSeconds, double separateSeconds, std::size_t width,
                       std::size_t tableFewest) noexcept {
    if (!(separateSeconds > 0) || !(vectorSeconds >= 0)) return tableFewest;
    // A vector call costs as much as this many messages one after another.
    const double cost = std::max(vectorSeconds / separateSeconds, 1e-9);
    // What the table's count loses, at worst, against the better way: with
    // the vector engine used from too few messages on, at tableFewest; with
    // it used from too many (or never), one message short of that (or with
    // every lane full).
    const double table = static_cast<double>(tableFewest);
    double loss = 1;
    if (tableFewest <= width && cost > table) loss = cost / table;
    const double lastSeparate = tableFewest <= width ? table - 1 : static_cast<double>(width);
    if (lastSeparate > cost) loss = lastSeparate / cost;
    if (loss < kLargeGap) return tableFewest;
    const double needed = std::max(1.0, std::ceil(cost));
    return needed > static_cast<double>(width) ? width + 1 : static_cast<std::size_t>(needed);
}

void Report(std::string_view family, const std::string& text) noexcept {
    std::fprintf(stderr, "digest engines: %.*s: %s\n", static_cast<int>(family.size()), family.data(), text.c_str());
}

std::string Microseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    return text;
}

std::span<const std::uint8_t> WorkloadBytes() noexcept { return kPattern.bytes; }

}  // namespace digest::engines::choice

namespace digest::engines {

bool ChoicePinned() noexcept { return choice::CurrentMode().fixed; }

void ReportPinned(std::string_view family, std::string_view engine) noexcept {
    if (!choice::CurrentMode().report) return;
    try {
        choice::Report(family, std::string(engine) + " (the table's order)");
    } catch (...) {
        // A report that cannot be made changes nothing.
    }
}

void PauseForChoice() noexcept { std::this_thread::yield(); }

}  // namespace digest::engines
