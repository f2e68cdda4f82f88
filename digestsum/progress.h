// The progress line on standard error: bytes done of the total, rate, time
// left and the current file, redrawn at most a few times a second once the
// run has lasted a second, cleared before any message and at the end.
// Standard output is never touched.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>


namespace digestsum {

class TProgress {
public:
    using TClock = std::chrono::steady_clock;

    // `enabled` false: every call does nothing.
    TProgress(std::FILE* err, bool enabled, std::int64_t totalBytes);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    bool Enabled() const { return enabled_; }
    // Called by the readers, from any thread.
    void Advance(std::uint64_t bytes);
    // The file the line names: the first not yet done.
    void Current(const std::string& name);
    // Redraws when it is time; from any thread.
    void Tick();
    // Removes the line (until the next redraw).
    void Clear();
    // Runs `write` with the line removed and no redraw until it returns, so
    // that a message on standard error stands on a line of its own.
    template <class Write>
    void Cleared(Write write) {
        if (!enabled_) return write();
        const std::lock_guard lock(mutex_);
        ClearLocked();
        write();
    }

private:
    void Draw(TClock::time_point now);  // with mutex_ held
    void ClearLocked();                 // with mutex_ held

    std::FILE* err_;
    bool enabled_;
    std::int64_t total_;
    TClock::time_point start_;
    TClock::time_point lastDraw_;
    std::atomic<std::int64_t> done_{0};
    std::mutex mutex_;
    std::string current_;  // guarded by mutex_
    bool shown_ = false;   // guarded by mutex_
};

// The line itself, for `done` of `total` bytes after `seconds`; exposed so
// that its format can be read in one place.
std::string ProgressLine(std::int64_t done, std::int64_t total, double seconds, const std::string& name);

}  // namespace digestsum
