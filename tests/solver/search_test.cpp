// Tests of the depth-first search on its own: the complete search's answers against an exhaustive
// search through the rules, and the guided search's restarts.
#include "solver/search.h"

#include "solver_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using solver::Position;
using solver::detail::SearchResult;
using solver_testing::Searching;

// Guards against: the complete search calling a position lost that the rules can win (running
// out of positions is the solver's proof of a loss), a line it reports that the rules do not
// win, and a search that leaves its state changed.
TEST(SolverComplete, SettlesSmallPositionsAsExhaustiveSearchDoes) {
    const std::uint64_t seed = 20261214;
    std::mt19937_64 rng(seed);
    int won = 0;
    int lost = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
        Position p;
        p.cells.fill(0);
        solver_testing::scatterInCorner(p, solver_testing::builtBackwards(4, 3, rng), rng);
        p.hundredRest = static_cast<int>(rng() % 4);

        Searching run(p, 10'000'000);
        const SearchResult r = solver::detail::settle(run.s, run.limits, 1, 0, 0, run.line);
        ASSERT_NE(r, SearchResult::Halted);
        EXPECT_EQ(r == SearchResult::Won, solver_testing::winnableByExhaustion(p));
        if (r == SearchResult::Won) {
            EXPECT_TRUE(solver::lineWins(p, run.line));
        }
        EXPECT_TRUE(run.stateKept());
        (r == SearchResult::Won ? won : lost) += 1;
    }
    EXPECT_GT(won, 10);
    EXPECT_GT(lost, 10);
}

// Guards against: a complete search limited to lines without swaps returning a line that holds
// one. Four tiles in one row: 30 + 5 and 70 + 5 name no tile on the board, so those pairs only
// swap; removals alone win (tile 100 takes 5, then 30 + 70 takes tile 100, then the final pair).
TEST(SolverComplete, LineWithoutSwapsWhenLimitedToRemovals) {
    const Position p = solver_testing::place({{100, 0}, {30, 1}, {70, 2}, {5, 3}});
    Searching run(p, 1'000'000);
    ASSERT_EQ(solver::detail::complete(run.s, run.limits, 1, 0, 1u << 20, 0, run.line),
              SearchResult::Won);
    EXPECT_TRUE(solver::lineWins(p, run.line));
    const std::vector<Position> along = solver::positionsAlong(p, run.line);
    for (std::size_t i = 0; i + 1 < along.size(); ++i) {
        EXPECT_EQ(along[i + 1].tileCount(), along[i].tileCount() - 1) << "move " << i;
    }
}

// Guards against: the guided search's restarts (each aiming at a final pair, every other one
// keeping the start of the longest line so far) losing positions that lines of removals alone
// win, or returning a line that the rules do not win: the fresh board, and positions on the way
// of a built-in solution.
TEST(SolverGuided, WinsByRemovalsAlone) {
    struct Case {
        const char* name;
        Position position;
    };
    const Case cases[] = {
        {"fresh board", Position::start()},
        {"solution 2 after 60 moves", solver_testing::afterSolution(1, 60)},
        {"solution 2 after 70 moves", solver_testing::afterSolution(1, 70)},
        {"solution 2 after 80 moves", solver_testing::afterSolution(1, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Searching run(c.position, 1'000'000);
        ASSERT_TRUE(
            solver::detail::guidedSearch(c.position, run.limits, &run.failed, 1, 0, run.line));
        EXPECT_TRUE(solver::lineWins(c.position, run.line));
    }
}

} // namespace
