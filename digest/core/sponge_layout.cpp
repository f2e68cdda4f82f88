#include "digest/core/sponge_layout.h"

#include <algorithm>

namespace digest::sponge {

std::size_t Steps(std::span<const std::size_t> counts, std::size_t width) noexcept {
    std::size_t total = 0, longest = 0;
    for (std::size_t count : counts) {
        total += count;
        longest = std::max(longest, count);
    }
    return width == 0 ? longest : std::max(longest, (total + width - 1) / width);
}

std::size_t Width(std::span<const std::size_t> counts, std::size_t width, std::size_t narrow) noexcept {
    return narrow != 0 && Steps(counts, narrow) <= Steps(counts, width) ? narrow : width;
}

void LayOut(std::span<const std::size_t> counts, std::size_t width, std::vector<Segment>& segments) {
    segments.clear();
    const auto sponges = static_cast<std::size_t>(
        std::count_if(counts.begin(), counts.end(), [](std::size_t count) { return count != 0; }));
    if (width == 0 || sponges <= width) {
        for (std::size_t i = 0; i < counts.size(); ++i) {
            if (counts[i] != 0) segments.push_back({i, 0, counts[i], 0});
        }
        return;
    }
    // The last step: no lane can hold more than `steps` blocks, and no sponge
    // can step in two lanes at once.
    const std::size_t steps = Steps(counts, width);
    std::size_t time = 0;  // where the current lane is filled up to
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const std::size_t count = counts[i];
        if (count == 0) continue;
        if (time + count <= steps) {
            segments.push_back({i, time, time + count, 0});
            time += count;
        } else {
            // The first blocks at the start of the next lane, the others in
            // the rest of this one: they do not overlap, as count <= steps.
            const std::size_t first = count - (steps - time);
            segments.push_back({i, time, steps, first});
            segments.push_back({i, 0, first, 0});
            time = first;
        }
        if (time == steps) time = 0;
    }
}

void Boundaries(std::span<const Segment> segments, std::vector<std::size_t>& times) {
    times.clear();
    for (const Segment& s : segments) {
        times.push_back(s.start);
        times.push_back(s.end);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
}

}  // namespace digest::sponge
