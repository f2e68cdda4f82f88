// How the one pass lays sponges out over a several-sponge engine's lanes:
// whatever the counts and the width, every block of every sponge is absorbed
// once and in its order, a sponge never steps in two lanes at once, no step
// has more sponges than lanes, and the last step is as early as the longest
// sponge and the lanes allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "digest/core/sponge_layout.h"

namespace {

using digest::sponge::Segment;

struct LayoutCase {
    std::vector<std::size_t> counts;
    std::size_t width;
};

std::string Describe(const LayoutCase& c) {
    std::ostringstream text;
    text << "width " << c.width << ", counts";
    for (std::size_t count : c.counts) text << ' ' << count;
    return text.str();
}

void ExpectSound(const LayoutCase& c) {
    SCOPED_TRACE(Describe(c));
    std::vector<Segment> segments;
    digest::sponge::LayOut(c.counts, c.width, segments);
    std::vector<std::size_t> times;
    digest::sponge::Boundaries(segments, times);

    const std::size_t sponges = static_cast<std::size_t>(std::count_if(
        c.counts.begin(), c.counts.end(), [](std::size_t count) { return count != 0; }));
    EXPECT_LE(segments.size(), 2 * sponges);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end()) << "repeated boundary";

    // Each sponge's segments, in the order of their steps, take its blocks
    // from the first to the last without a gap or an overlap.
    std::size_t last = 0;
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
        std::vector<Segment> own;
        for (const Segment& s : segments) {
            if (s.sponge == i) own.push_back(s);
        }
        std::sort(own.begin(), own.end(), [](const Segment& a, const Segment& b) { return a.start < b.start; });
        std::size_t block = 0, free = 0;
        for (const Segment& s : own) {
            EXPECT_LT(s.start, s.end) << "sponge " << i << ": an empty segment";
            EXPECT_GE(s.start, free) << "sponge " << i << " steps twice at once";
            EXPECT_EQ(s.block, block) << "sponge " << i << ": blocks out of order";
            block += s.end - s.start;
            free = s.end;
            last = std::max(last, s.end);
        }
        EXPECT_EQ(block, c.counts[i]) << "sponge " << i << ": blocks absorbed";
    }

    // Between two boundaries, the same sponges step, no more than the lanes.
    for (std::size_t t = 0; t + 1 < times.size(); ++t) {
        std::size_t active = 0;
        for (const Segment& s : segments) {
            if (s.start <= times[t] && s.end >= times[t + 1]) {
                ++active;
            } else {
                EXPECT_TRUE(s.end <= times[t] || s.start >= times[t + 1]) << "a segment crosses a boundary";
            }
        }
        if (c.width != 0) {
            EXPECT_LE(active, c.width) << "from step " << times[t];
        }
    }

    const std::size_t longest = c.counts.empty() ? 0 : *std::max_element(c.counts.begin(), c.counts.end());
    const std::size_t total = std::accumulate(c.counts.begin(), c.counts.end(), std::size_t{0});
    const std::size_t fewest = c.width == 0 ? longest : std::max(longest, (total + c.width - 1) / c.width);
    EXPECT_EQ(last, fewest) << "the last step";
    if (sponges != 0) {
        EXPECT_EQ(times.front(), 0u);
        EXPECT_EQ(times.back(), fewest);
    } else {
        EXPECT_TRUE(times.empty());
    }
}

TEST(SpongeLayout, EveryBlockOnceInOrderOnTheFewestSteps) {
    const LayoutCase cases[] = {
        {{}, 8},
        {{0, 0, 0}, 8},
        {{5}, 8},
        {{5}, 0},
        {{7, 3, 9}, 0},                                                // no limit: each sponge its own lane
        {{7, 3, 9}, 8},                                                // fewer sponges than lanes
        {{227, 227, 157, 157, 128, 120, 120, 120, 113, 113, 97}, 8},  // eleven rates, 16 KiB
        {{227, 227, 157, 157, 128, 120, 120, 120, 113, 113, 97}, 4},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 8},                              // one step too many for the lanes
        {{2, 2, 2, 2, 2}, 4},                                          // a sponge split over two lanes
        {{10, 1, 1, 1, 1, 1}, 2},                                      // the longest sponge sets the last step
        {{3, 0, 3, 0, 3}, 2},                                          // sponges without blocks
        {{0, 6, 6, 6}, 1},                                             // one lane: one after another
        {{9, 8, 7, 6, 5, 4, 3, 2, 1}, 3},
    };
    for (const LayoutCase& c : cases) ExpectSound(c);
    // Random counts and widths.
    unsigned seed = 12345;
    const auto next = [&seed](unsigned below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    for (int round = 0; round < 500; ++round) {
        LayoutCase c{std::vector<std::size_t>(1 + next(20)), next(10)};
        for (std::size_t& count : c.counts) count = next(4) == 0 ? 0 : next(300);
        ExpectSound(c);
    }
}

// The narrower, cheaper calls when they take no more steps.
TEST(SpongeLayout, NarrowCallsWhenTheyTakeNoMoreSteps) {
    struct WidthCase {
        std::vector<std::size_t> counts;
        std::size_t width, narrow, expected;
    };
    const WidthCase cases[] = {
        {{227, 157, 128, 120, 113, 97}, 8, 4, 4},  // six rates, 16 KiB: the longest sets the steps
        {{100, 100, 100, 100, 100, 100, 100, 100}, 8, 4, 8},  // equal rates: twice the steps on four
        {{100, 100, 100, 100}, 8, 4, 4},
        {{100, 100, 100, 100, 1}, 8, 4, 8},
        {{227, 157, 128, 120, 113, 97}, 8, 0, 8},  // no narrower calls
        {{227, 157, 128, 120, 113, 97}, 0, 0, 0},
        {{}, 8, 4, 4},
    };
    for (const WidthCase& c : cases) {
        EXPECT_EQ(digest::sponge::Width(c.counts, c.width, c.narrow), c.expected) << Describe({c.counts, c.width});
    }
}

}  // namespace
