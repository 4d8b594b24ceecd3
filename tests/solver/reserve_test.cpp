// Tests of the reserve search on its own: tile 100 and the multiples of 10 of its line kept
// aside until they alone can finish.
#include "solver/reserve.h"

#include "solver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using solver::Move;
using solver::Position;
using solver::detail::FailedTable;
using solver::detail::Limits;
using solver::detail::State;
using solver_testing::nodesOnly;

// Guards against: the reserve search removing a tile of its reserve while two or more other
// tiles are left (the reserve can then no longer finish alone), losing the fresh board, whose
// column 10 holds the reserve 10, 20, ..., 100, or returning a line the rules do not win.
TEST(SolverReserve, FreshBoardWonWithTheReserveKeptToTheEnd) {
    const Position start = Position::start();
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        State s(start);
        Limits limits(nodesOnly(1'000'000), {});
        FailedTable failed;
        std::vector<Move> line;
        ASSERT_TRUE(solver::detail::reserveSearch(s, limits, failed, seed, line));
        EXPECT_TRUE(solver::lineWins(start, line));
        EXPECT_EQ(line.size(), 99u); // every move removes a tile

        const std::vector<Position> along = solver::positionsAlong(start, line);
        ASSERT_EQ(along.size(), line.size());
        for (std::size_t i = 0; i + 1 < along.size(); ++i) {
            int others = 0;
            bool reserveRemoved = false;
            for (std::size_t c = 0; c < 100; ++c) {
                const int t = along[i].cells[c];
                const bool gone =
                    t != 0 && std::find(along[i + 1].cells.begin(), along[i + 1].cells.end(), t) ==
                                  along[i + 1].cells.end();
                others += t != 0 && t % 10 != 0 ? 1 : 0;
                reserveRemoved = reserveRemoved || (gone && t % 10 == 0);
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
    State s(p);
    Limits limits(nodesOnly(1'000'000), {});
    FailedTable failed;
    std::vector<Move> line;
    EXPECT_FALSE(solver::detail::reserveSearch(s, limits, failed, 1, line));
    EXPECT_EQ(limits.used(), 0u);
    EXPECT_TRUE(line.empty());
}

} // namespace
