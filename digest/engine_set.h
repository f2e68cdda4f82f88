// The engines of one compression function, best first and the portable one
// last, with the choice made once and kept. Used by engines.cpp only.
#pragma once

#include <atomic>
#include <span>
#include <string_view>
#include <vector>

#include "digest/cpu_features.h"

namespace digest::engines {

template <class Fn>
struct Entry {
    std::string_view name;
    bool (*usable)(const cpu::Features&);
    Fn run;
};

inline bool Always(const cpu::Features&) { return true; }

template <class Fn>
class EngineSet {
public:
    // `entries` outlives the set; its last entry must be usable everywhere.
    constexpr explicit EngineSet(std::span<const Entry<Fn>> entries) : entries_(entries) {}

    // The engine in use: the best usable one, chosen on the first call.
    const Entry<Fn>& Chosen() noexcept {
        const Entry<Fn>* chosen = chosen_.load(std::memory_order_acquire);
        if (chosen == nullptr) {
            chosen = &Best();
            chosen_.store(chosen, std::memory_order_release);
        }
        return *chosen;
    }

    std::vector<std::string_view> Usable() const {
        std::vector<std::string_view> names;
        for (const Entry<Fn>& entry : entries_) {
            if (entry.usable(cpu::Detected())) names.push_back(entry.name);
        }
        return names;
    }

    bool Force(std::string_view name) noexcept {
        if (name.empty()) {
            chosen_.store(&Best(), std::memory_order_release);
            return true;
        }
        for (const Entry<Fn>& entry : entries_) {
            if (entry.name == name && entry.usable(cpu::Detected())) {
                chosen_.store(&entry, std::memory_order_release);
                return true;
            }
        }
        return false;
    }

private:
    const Entry<Fn>& Best() const noexcept {
        for (const Entry<Fn>& entry : entries_) {
            if (entry.usable(cpu::Detected())) return entry;
        }
        return entries_.back();
    }

    std::span<const Entry<Fn>> entries_;
    std::atomic<const Entry<Fn>*> chosen_{nullptr};
};

}  // namespace digest::engines
