// How the one-pass groups are spread over threads: a pure function of their
// measured costs, checked against bins worked out by hand (the costliest
// job first, each into the least loaded bin, the first of equals).
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "digest/core/fused.h"

namespace {

using Bins = std::vector<std::vector<std::size_t>>;

struct BalanceCase {
    std::vector<double> costs;
    unsigned threads;
    Bins bins;
};

TEST(FusedBalance, CostliestFirstIntoTheLeastLoadedBin) {
    const BalanceCase cases[] = {
        {{}, 4, {{}}},                                   // nothing to spread: one bin
        {{3.0}, 0, {{0}}},                               // no threads asked: one bin
        {{1.0, 2.0, 3.0}, 1, {{2, 1, 0}}},               // one thread: costliest first
        {{1.0, 2.0, 3.0}, 2, {{2}, {1, 0}}},             // the cheapest joins the lighter bin
        {{5.0, 1.0}, 8, {{0}, {1}}},                     // no more bins than jobs
        {{4.0, 3.0, 3.0, 2.0}, 2, {{0, 3}, {1, 2}}},     // equal costs keep their order
        {{10.0, 1.0, 1.0, 1.0}, 3, {{0}, {1, 3}, {2}}},  // ties between bins go to the first
        {{1.0, 1.0, 8.0}, 2, {{2}, {0, 1}}},
        {{2.0, 2.0, 2.0}, 3, {{0}, {1}, {2}}},
    };
    for (const BalanceCase& c : cases) {
        EXPECT_EQ(digest::fused::Balance(c.costs, c.threads), c.bins)
            << c.costs.size() << " jobs, " << c.threads << " threads";
    }
}

}  // namespace
