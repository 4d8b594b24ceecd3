// Tests of the depth-first search on its own: the complete search's answers against an exhaustive
// search through the rules, and the guided search's restarts on positions of a game's middle.
#include "solver/search.h"

#include "solver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using solver::Move;
using solver::Position;
using solver::detail::FailedTable;
using solver::detail::Limits;
using solver::detail::SearchResult;
using solver::detail::State;
using solver_testing::nodesOnly;

// The search leaves the state as it found it: the cells, the rest and the hash.
void expectSameState(const State& s, const State& before) {
    EXPECT_EQ(s.cell, before.cell);
    EXPECT_EQ(s.at, before.at);
    EXPECT_EQ(s.count, before.count);
    EXPECT_EQ(s.rest, before.rest);
    EXPECT_EQ(s.hash, before.hash);
}

// Guards against: the complete search calling a position lost that the rules can win (running
// out of positions is the solver's proof of a loss), a line it reports that the rules do not
// win, and a search that leaves its state changed. Small positions built backwards from a
// game's end, so that many can be won, with tiles scattered in the board's corner.
TEST(SolverComplete, SettlesSmallPositionsAsExhaustiveSearchDoes) {
    const std::uint64_t seed = 20261214;
    std::mt19937_64 rng(seed);
    int won = 0;
    int lost = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
        const int b = static_cast<int>(1 + rng() % 49);
        std::vector<int> tiles = {100, b, 100 - b};
        const auto absent = [&](int t) {
            return t != 0 && std::find(tiles.begin(), tiles.end(), t) == tiles.end();
        };
        // The fourth-last tile, which tile 100 takes, then sums of two tiles already there.
        int fourth = 0;
        do {
            fourth = static_cast<int>(1 + rng() % 99);
        } while (!absent(fourth));
        tiles.push_back(fourth);
        const std::size_t size = 4 + rng() % 3;
        while (tiles.size() < size) {
            const int x = tiles[rng() % tiles.size()];
            const int y = tiles[1 + rng() % (tiles.size() - 1)];
            if (x != y && absent((x + y) % 100)) {
                tiles.push_back((x + y) % 100);
            }
        }
        Position p;
        p.cells.fill(0);
        solver_testing::scatterInCorner(p, tiles, rng);
        p.hundredRest = static_cast<int>(rng() % 4);

        State s(p);
        const State before = s;
        Limits limits(nodesOnly(10'000'000), {});
        std::vector<Move> line;
        const SearchResult r = solver::detail::settle(s, limits, 1, 0, 0, line);
        ASSERT_NE(r, SearchResult::Halted);
        EXPECT_EQ(r == SearchResult::Won, solver_testing::winnableByExhaustion(p));
        if (r == SearchResult::Won) {
            EXPECT_TRUE(solver::lineWins(p, line));
        }
        expectSameState(s, before);
        (r == SearchResult::Won ? won : lost) += 1;
    }
    EXPECT_GT(won, 10);
    EXPECT_GT(lost, 10);
}

// Guards against: a complete search limited to lines without swaps returning a line that holds
// one, and a limited search's failure being taken for a proof.
TEST(SolverComplete, LineWithoutSwapsWhenLimitedToRemovals) {
    // 30 + 5 and 70 + 5 name no tile on the board: those pairs only swap. Removals alone win:
    // 5 + 30 is not there, but 100 with 5 removes 5 first.
    const Position p = solver_testing::place({{100, 0}, {30, 1}, {70, 2}, {5, 3}});
    State s(p);
    Limits limits(nodesOnly(1'000'000), {});
    std::vector<Move> line;
    ASSERT_EQ(solver::detail::complete(s, limits, 1, 0, 1u << 20, 0, line), SearchResult::Won);
    EXPECT_TRUE(solver::lineWins(p, line));
    const std::vector<Position> along = solver::positionsAlong(p, line);
    for (std::size_t i = 0; i + 1 < along.size(); ++i) {
        EXPECT_EQ(along[i + 1].tileCount(), along[i].tileCount() - 1) << "move " << i;
    }

    // With tile 100 resting the same tiles are lost (swaps do not count towards its rest): the
    // search finds no line, as the exhaustive one.
    const Position resting = solver_testing::place({{100, 0}, {30, 1}, {70, 2}, {5, 3}}, 0);
    State r(resting);
    EXPECT_EQ(solver::detail::complete(r, limits, 1, 0, 1u << 20, 0, line),
              SearchResult::Exhausted);
    EXPECT_FALSE(solver_testing::winnableByExhaustion(resting));
}

// Guards against: the guided search's restarts (each aiming at a final pair, every other one
// keeping the start of the longest line so far) losing positions that lines of removals alone
// win, or returning a line that the rules do not win: the fresh board, and a built-in
// solution's positions on its way.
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
        Limits limits(nodesOnly(1'000'000), {});
        FailedTable failed;
        std::vector<Move> line;
        ASSERT_TRUE(solver::detail::guidedSearch(c.position, limits, &failed, 1, 0, line));
        EXPECT_TRUE(solver::lineWins(c.position, line));
    }
}

} // namespace
