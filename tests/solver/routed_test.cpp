// Tests of the routed search on its own: removals by pairs brought together by swaps that remove
// nothing, in the middle of a game.
#include "solver/routed.h"

#include "solver_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Guards against: a route (swaps that bring a pair into one line, a tile moved off a cell that
// would part the board) that the rules refuse or that removes a tile after all, a line that
// does not win, and a search that leaves its state changed: the positions after 30 and 50
// random removals, where the pairs that could remove a tile seldom share a line.
TEST(SolverRouted, WinsMidGamePositionsByItself) {
    bool routed = false;
    for (const int k : {30, 50}) {
        for (std::uint64_t seed = 11; seed <= 13; ++seed) {
            SCOPED_TRACE("k " + std::to_string(k) + ", walk seed " + std::to_string(seed));
            const solver::Position p = solver_testing::randomWalk(k, seed);
            solver_testing::Searching run(p, 3'000'000);
            const auto a = solver::detail::analyse(p.cells, p.hundredRest);
            ASSERT_TRUE(
                solver::detail::routedSearch(run.s, a, run.limits, run.failed, seed, run.line));
            EXPECT_TRUE(solver::lineWins(p, run.line));
            EXPECT_TRUE(run.stateKept());
            // More moves than removals: some only swap, pairs were brought together.
            routed = routed || run.line.size() + 1 > static_cast<std::size_t>(p.tileCount());
        }
    }
    EXPECT_TRUE(routed);
}

} // namespace
