// Tests of the routed search on its own: removals by pairs brought together by swaps that remove
// nothing, in the middle of a game.
#include "solver/routed.h"

#include "solver_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using solver::Move;
using solver::Position;
using solver::detail::FailedTable;
using solver::detail::Limits;
using solver::detail::State;
using solver_testing::nodesOnly;

// Guards against: a route (swaps that bring a pair into one line, a tile moved off a cell that
// would part the board) that the rules refuse or that removes a tile after all, a line that
// does not win, and a search that leaves its state changed: the positions after 30 and 50
// random removals, where the pairs that could remove a tile seldom share a line.
TEST(SolverRouted, WinsMidGamePositionsByItself) {
    bool routed = false;
    for (const int k : {30, 50}) {
        for (std::uint64_t seed = 11; seed <= 13; ++seed) {
            SCOPED_TRACE("k " + std::to_string(k) + ", walk seed " + std::to_string(seed));
            const Position p = solver_testing::randomWalk(k, seed);
            State s(p);
            const State before = s;
            Limits limits(nodesOnly(3'000'000), {});
            FailedTable failed;
            std::vector<Move> line;
            const auto a = solver::detail::analyse(p.cells, p.hundredRest);
            ASSERT_TRUE(solver::detail::routedSearch(s, a, limits, failed, seed, line));
            EXPECT_TRUE(solver::lineWins(p, line));
            EXPECT_EQ(s.cell, before.cell);
            EXPECT_EQ(s.rest, before.rest);
            EXPECT_EQ(s.hash, before.hash);
            // Some of the line's moves only swap: pairs were brought together.
            routed = routed || line.size() + 1 > static_cast<std::size_t>(p.tileCount());
        }
    }
    EXPECT_TRUE(routed);
}

} // namespace
