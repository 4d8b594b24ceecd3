// Tests of the reserve search on its own: tile 100 and the multiples of 10 of its line kept
// aside until they alone can finish.
#include "solver/reserve.h"

#include "solver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using solver::Position;
using solver_testing::Searching;

// Guards against: the reserve search removing a tile of its reserve while two or more other
// tiles are left (the reserve can then no longer finish alone), losing the fresh board, whose
// last column holds the reserve 10, 20, ..., 100, a line the rules do not win, and a search that
// leaves its state changed.
TEST(SolverReserve, FreshBoardWonWithTheReserveKeptToTheEnd) {
    const Position start = Position::start();
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Searching run(start, 1'000'000);
        ASSERT_TRUE(solver::detail::reserveSearch(run.s, run.limits, run.failed, seed, run.line));
        EXPECT_TRUE(solver::lineWins(start, run.line));
        EXPECT_EQ(run.line.size(), 99u); // every move removes a tile
        EXPECT_TRUE(run.stateKept());

        const std::vector<Position> along = solver::positionsAlong(start, run.line);
        for (std::size_t i = 0; i + 1 < along.size(); ++i) {
            const auto& after = along[i + 1].cells;
            int others = 0;
            bool reserveRemoved = false;
            for (const int t : along[i].cells) {
                others += t != 0 && t % 10 != 0 ? 1 : 0;
                reserveRemoved =
                    reserveRemoved || (t != 0 && t % 10 == 0 &&
                                       std::find(after.begin(), after.end(), t) == after.end());
            }
            EXPECT_TRUE(!reserveRemoved || others <= 1)
                << "move " << i << " removes a reserve tile with " << others << " others left";
        }
    }
}

// Guards against: a search started where there is no reserve to keep, spending the budget that
// the next searches need.
TEST(SolverReserve, NoReserveNoSearch) {
    // Tile 100's row and column hold no pair of multiples of 10 adding up to 100.
    const Position p = solver_testing::place({{100, 0}, {10, 1}, {20, 2}, {45, 10}, {55, 11}});
    Searching run(p, 1'000'000);
    EXPECT_FALSE(solver::detail::reserveSearch(run.s, run.limits, run.failed, 1, run.line));
    EXPECT_EQ(run.limits.used(), 0u);
    EXPECT_TRUE(run.line.empty());
}

} // namespace
