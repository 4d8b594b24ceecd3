// Tests of the solver: every "winnable" line replayed by the game's rules, every "lost" answer
// checked by an exhaustive search of its own through the rules, determinism, cancellation and
// the budget.
#include "solver/solver.h"

#include "solver/endgame.h"
#include "solver/facts.h"
#include "solver/relaxed.h"
#include "solver/tidy.h"
#include "solver_fixture.h"

#include "replay/solutions.h"
#include "replay/step_script.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using solver::Answer;
using solver::Budget;
using solver::Move;
using solver::Position;
using solver::Reason;
using solver::Verdict;
using solver_testing::afterSolution;
using solver_testing::nodesOnly;
using solver_testing::place;
using solver_testing::randomWalk;
using solver_testing::scatterInCorner;
using solver_testing::Table;
using solver_testing::winnableByExhaustion;

// How many lines of a built-in solution come before and include its first use of tile 100.
std::size_t throughFirstHundred(std::size_t solution) {
    const auto lines = replay::parseStepScript(replay::kSolutions[solution].script);
    std::size_t i = 0;
    while (lines[i].first != 100 && lines[i].second != 100) {
        ++i;
    }
    return i + 1;
}

// The first position the line passes twice, by the game's rules, or -1 when none.
int positionPassedTwice(const Position& start, const std::vector<Move>& line) {
    std::set<std::pair<std::array<std::uint8_t, 100>, int>> seen;
    const std::vector<Position> along = solver::positionsAlong(start, line);
    for (std::size_t i = 0; i < along.size(); ++i) {
        if (!seen.insert({along[i].cells, along[i].hundredRest}).second) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Guards against: a reported line that the rules do not win, or one that clicks tile 100
// while it rests; and against the starting board going unsolved.
TEST(SolverLines, WinningLinesAreWonByTheRules) {
    struct Case {
        const char* name;
        Position position;
    };
    const std::vector<Case> cases = {
        {"fresh board", Position::start()},
        {"solution 3 after 70 moves", afterSolution(2, 70)},
        {"solution 1 after 100 moves", afterSolution(0, 100)},
        {"tile 100 resting", afterSolution(0, throughFirstHundred(0))},
        // Mid-game: most removals need their pair brought into one line by free swaps first.
        {"30 random removals", randomWalk(30, 3)},
        {"50 random removals", randomWalk(50, 5)},
        {"70 random removals", randomWalk(70, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = solver::solve(c.position, nodesOnly(20'000'000));
        ASSERT_EQ(a.verdict, Verdict::Winnable);
        EXPECT_TRUE(solver::lineWins(c.position, a.line));
        EXPECT_EQ(positionPassedTwice(c.position, a.line), -1);
        // The player's own clicks: replay the line through pickTile and watch tile 100.
        Table t(c.position);
        bool won = false;
        for (const Move& m : a.line) {
            ASSERT_FALSE(won);
            for (const int n : {m.first, m.second}) {
                ASSERT_TRUE(t.game.board.findTile(n)) << solver::moveText(m);
                ASSERT_TRUE(t.game.board.tile(engine::TileRef{n}).enabled) << solver::moveText(m);
            }
            engine::pickTile(t.game, engine::TileRef{m.first});
            won = engine::pickTile(t.game, engine::TileRef{m.second});
        }
        EXPECT_TRUE(won);
    }
}

// Guards against: the fresh board needing swaps or a long search, i.e. the search that keeps the
// multiples of 10 aside losing its way.
TEST(SolverLines, FreshBoardWonInNinetyNineMovesWithinFewNodes) {
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Answer a = solver::solve(Position::start(), nodesOnly(100'000, seed));
        ASSERT_EQ(a.verdict, Verdict::Winnable);
        EXPECT_EQ(a.line.size(), 99u);
        EXPECT_TRUE(solver::lineWins(Position::start(), a.line));
    }
}

// Guards against: the search that brings pairs together by free swaps losing its way in the
// middle of a game, where the guided search alone decided almost nothing within a second.
TEST(SolverLines, MidGamePositionsWonWithinASecondsNodes) {
    for (const int k : {30, 50}) {
        for (std::uint64_t seed = 11; seed <= 14; ++seed) {
            SCOPED_TRACE("k " + std::to_string(k) + ", walk seed " + std::to_string(seed));
            const Position p = randomWalk(k, seed);
            const Answer a = solver::solve(p, nodesOnly(3'000'000));
            ASSERT_EQ(a.verdict, Verdict::Winnable);
            EXPECT_TRUE(solver::lineWins(p, a.line));
            EXPECT_EQ(positionPassedTwice(p, a.line), -1);
        }
    }
}

// Guards against: a finishing line that wanders (a swap and at once its reverse, a longer round
// back to a position, a swap that nothing after it needs) being shown to the player as it is.
// Four tiles in one row; 30 + 5 and 70 + 5 are not on the board, so those pairs only swap.
TEST(SolverTidy, LoopsAndNeedlessSwapsAreCut) {
    const Position p = place({{100, 0}, {30, 1}, {70, 2}, {5, 3}});
    const std::vector<Move> win = {{100, 5}, {30, 70}, {30, 70}};
    std::vector<Move> round; // six swaps by two pairs sharing tile 5: back where they began
    for (int i = 0; i < 3; ++i) {
        round.insert(round.end(), {{30, 5}, {70, 5}});
    }
    const auto joined = [](std::initializer_list<std::vector<Move>> parts) {
        std::vector<Move> line;
        for (const auto& part : parts) {
            line.insert(line.end(), part.begin(), part.end());
        }
        return line;
    };
    struct Case {
        const char* name;
        std::vector<Move> line;
        std::vector<Move> loopsCut;
        std::vector<Move> tidy;
    };
    const std::vector<Case> cases = {
        {"a swap and its reverse", joined({{{30, 5}, {5, 30}}, win}), win, win},
        {"a round of six swaps", joined({round, win}), win, win},
        {"both", joined({{{30, 5}, {5, 30}}, round, win}), win, win},
        {"a swap nothing needs", joined({{{30, 5}}, win}), joined({{{30, 5}}, win}), win},
        {"a run of swaps that one swap does", joined({{{30, 5}, {70, 5}, {30, 5}}, win}),
         joined({{{30, 5}, {70, 5}, {30, 5}}, win}), win},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(solver::lineWins(p, c.line));
        EXPECT_EQ(solver::detail::withoutLoops(p, c.line), c.loopsCut);
        const std::vector<Move> tidy = solver::detail::tidyLine(p, c.line);
        EXPECT_EQ(tidy, c.tidy);
        EXPECT_TRUE(solver::lineWins(p, tidy));
        EXPECT_EQ(positionPassedTwice(p, tidy), -1);
    }
    // A line the rules refuse is left as it is, not tidied into one they accept.
    const std::vector<Move> refused = joined({{{30, 5}, {5, 30}, {12, 91}}, win});
    EXPECT_EQ(solver::detail::withoutLoops(p, refused), refused);
    EXPECT_EQ(solver::detail::tidyLine(p, refused), refused);
}

// Guards against: tidying breaking a long line from the middle of a game, where dropping a swap
// moves tiles that later pairs need in one line. Loops are put into the solver's own line after
// every removal whose position has a free swap, then cut again.
TEST(SolverTidy, LoopsPutIntoLongLinesAreCut) {
    for (const std::uint64_t seed : {5u, 7u}) {
        SCOPED_TRACE("walk seed " + std::to_string(seed));
        const Position p = randomWalk(50, seed);
        const Answer a = solver::solve(p, nodesOnly(3'000'000));
        ASSERT_EQ(a.verdict, Verdict::Winnable);
        const std::vector<Position> along = solver::positionsAlong(p, a.line);
        std::vector<Move> looping;
        for (std::size_t i = 0; i < a.line.size(); ++i) {
            // A free swap of two tiles in one row: their sum is not on the board.
            const auto& cells = along[i].cells;
            const std::set<int> tiles(cells.begin(), cells.end());
            for (int c = 0; c + 1 < 100; ++c) {
                const int x = cells[static_cast<std::size_t>(c)];
                const int y = cells[static_cast<std::size_t>(c + 1)];
                const int sum = x + y > 100 ? x + y - 100 : x + y;
                if (c % 10 != 9 && x != 0 && y != 0 && x != 100 && y != 100 &&
                    tiles.count(sum) == 0 && (along[i].tileCount() > 2 || sum != 100)) {
                    looping.insert(looping.end(), {{x, y}, {y, x}});
                    break;
                }
            }
            looping.push_back(a.line[i]);
        }
        ASSERT_GT(looping.size(), a.line.size() + 20);
        ASSERT_TRUE(solver::lineWins(p, looping));
        // A put-in swap may also be one the line makes later: then more is cut.
        const std::vector<Move> cut = solver::detail::withoutLoops(p, looping);
        EXPECT_TRUE(solver::lineWins(p, cut));
        EXPECT_LE(cut.size(), a.line.size());
        EXPECT_EQ(positionPassedTwice(p, cut), -1);
        const std::vector<Move> tidy = solver::detail::tidyLine(p, looping);
        EXPECT_TRUE(solver::lineWins(p, tidy));
        EXPECT_LE(tidy.size(), a.line.size());
        EXPECT_EQ(positionPassedTwice(p, tidy), -1);
    }
}

// Plays a plan of the game on the set of tiles (see relaxed.h) by that game's rules: each tile
// removed by two others of one component adding up to it, or by tile 100 in its component while
// it is enabled, tile 100 by the last pair; the two tiles left add up to 100. Empty when it holds,
// else what broke it.
std::string relaxedPlanBreaks(const Position& p, const std::vector<int>& plan) {
    const solver::detail::Components comps = solver::detail::components(p.cells);
    std::set<int> tiles;
    for (const std::uint8_t t : p.cells) {
        if (t != 0) {
            tiles.insert(t);
        }
    }
    int rest = p.hundredRest;
    const auto sameComponent = [&](int a, int b) { return comps.of[a] == comps.of[b]; };
    for (const int entry : plan) {
        const int x = entry < 0 ? -entry : entry;
        const std::string at = "at " + std::to_string(entry) + ": ";
        if (tiles.count(x) == 0) {
            return at + "not on the board";
        }
        if (entry < 0) {
            if (tiles.count(100) == 0 || rest < 3 || !sameComponent(100, x)) {
                return at + "tile 100 cannot take it";
            }
            rest = 0;
        } else if (x == 100) {
            std::vector<int> two(tiles.begin(), tiles.end());
            if (tiles.size() != 3 || two[0] + two[1] != 100 || !sameComponent(two[0], two[1])) {
                return at + "tile 100 removed before the last three";
            }
            rest = std::min(3, rest + 1);
        } else {
            bool made = false;
            for (const int a : tiles) {
                const int b = (x - a + 200) % 100;
                made = made || (a != 100 && a != x && b != 0 && b != a && b != x &&
                                tiles.count(b) != 0 && sameComponent(a, b));
            }
            if (!made) {
                return at + "no pair makes it";
            }
            rest = std::min(3, rest + 1);
        }
        tiles.erase(x);
    }
    if (tiles.size() != 2 || *tiles.begin() + *tiles.rbegin() != 100) {
        return "the plan does not end with a pair adding up to 100";
    }
    return {};
}

// Guards against: a plan that the board is then asked to play but that breaks the game's rules
// on the set of tiles (a tile no pair makes, tile 100 used while it rests or removed early).
TEST(SolverPlans, PlansArePlaysOfTheGameOnTheSetOfTiles) {
    struct Case {
        std::string name;
        Position position;
    };
    std::vector<Case> cases = {{"fresh board", Position::start()},
                               {"tile 100 resting", afterSolution(0, throughFirstHundred(0))}};
    for (const int k : {30, 60, 80}) {
        cases.push_back({std::to_string(k) + " random removals", randomWalk(k, 21)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int found = 0;
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            std::vector<int> plan;
            if (solver::detail::planBackwards(c.position.cells, c.position.hundredRest, seed, 16,
                                              plan)) {
                ++found;
                EXPECT_EQ(relaxedPlanBreaks(c.position, plan), "") << "backwards, seed " << seed;
            }
        }
        EXPECT_GT(found, 0);
        if (c.position.tileCount() <= 20) {
            std::vector<int> plan;
            const auto result = solver::detail::solveRelaxed(
                c.position.cells, c.position.hundredRest, [] { return false; }, 8u << 20, nullptr,
                &plan, 5);
            ASSERT_EQ(result, solver::detail::RelaxedResult::Won);
            EXPECT_EQ(relaxedPlanBreaks(c.position, plan), "") << "searched";
        }
    }
}

// Guards against: the check that gates every answer accepting a line that does not win.
TEST(SolverLines, LineCheckRefusesWhatThePlayerCannotWin) {
    const Position start = Position::start();
    const Answer a = solver::solve(start, nodesOnly(20'000'000));
    ASSERT_EQ(a.verdict, Verdict::Winnable);
    std::vector<Move> shortened(a.line.begin(), a.line.end() - 1);
    EXPECT_FALSE(solver::lineWins(start, shortened));
    std::vector<Move> extended = a.line;
    extended.push_back(a.line.back());
    EXPECT_FALSE(solver::lineWins(start, extended));
    EXPECT_FALSE(solver::lineWins(start, {{12, 91}})); // not in one line
    // A position no game reaches is refused, not trusted.
    Position twice = place({{100, 0}, {30, 1}, {30, 2}, {70, 3}});
    EXPECT_FALSE(twice.valid());
    EXPECT_FALSE(solver::lineWins(twice, {{30, 70}}));
    EXPECT_EQ(solver::solve(twice, nodesOnly(1000)).verdict, Verdict::Unknown);
    Position beyond = Position::start();
    beyond.cells[5] = 200;
    EXPECT_EQ(solver::solve(beyond, nodesOnly(1000)).verdict, Verdict::Unknown);
    // Tile 100 resting: the rules would take the pair, the player's click would not.
    const Position resting = place({{100, 0}, {30, 1}, {70, 2}, {5, 3}}, 2);
    EXPECT_FALSE(solver::lineWins(resting, {{100, 5}, {30, 70}, {30, 70}}));
    Position enabled = resting;
    enabled.hundredRest = 3;
    EXPECT_TRUE(solver::lineWins(enabled, {{100, 5}, {30, 70}, {30, 70}}));
}

// Guards against: a position taken from a game (or set up into one) losing a tile, a cell or
// tile 100's rest.
TEST(SolverPositions, PositionRoundTripsThroughAGame) {
    const Position p = afterSolution(0, throughFirstHundred(0));
    ASSERT_LT(p.hundredRest, 3);
    Table t(p);
    EXPECT_EQ(solver::positionOf(t.game.board, t.game.state), p);
    EXPECT_FALSE(t.game.board.tile(engine::TileRef{100}).enabled);
    EXPECT_EQ(t.game.state.counters.tilesRemoved, 100 - p.tileCount());
    EXPECT_EQ(Position::start().tileCount(), 100);
}

// Each proven reason on a small position, confirmed by searching every line.
TEST(SolverFacts, EachReasonHoldsOnASmallPosition) {
    struct Case {
        const char* name;
        Position position;
        Reason reason;
        int tile;
    };
    const std::vector<Case> cases = {
        {"tile 100 gone", place({{30, 0}, {70, 1}, {5, 2}}), Reason::HundredRemoved, 0},
        {"no pair adds up to 100", place({{100, 0}, {10, 10}, {20, 20}, {30, 30}}),
         Reason::NoFinishingPair, 0},
        {"the pair cannot meet", place({{100, 0}, {30, 1}, {5, 10}, {70, 22}}),
         Reason::NoFinishingPair, 0},
        {"tile 100 rests with four tiles left", place({{100, 0}, {30, 1}, {70, 2}, {5, 3}}, 2),
         Reason::HundredTooLate, 0},
        {"tile 100 rests too long", place({{100, 0}, {30, 1}, {70, 2}, {5, 3}, {10, 4}}, 1),
         Reason::HundredTooLate, 0},
        {"tile 100 alone", place({{100, 55}, {30, 0}, {70, 1}, {5, 2}, {10, 10}}),
         Reason::HundredStranded, 0},
        {"a tile nothing removes",
         place({{100, 0}, {30, 10}, {70, 20}, {10, 30}, {20, 40}, {3, 98}, {7, 99}}),
         Reason::TileUnremovable, 3},
        {"too many for tile 100", place({{100, 0}, {30, 10}, {70, 20}, {1, 30}, {2, 40}, {4, 50}}),
         Reason::TooManyForHundred, 0},
        // The facts pass, yet 13 goes only as 33 + 80 and 80 only as 13 + 67: whichever goes
        // first leaves the other, and 75, to tile 100, which has one use left.
        {"no order of removals",
         place({{13, 0}, {33, 10}, {67, 20}, {75, 30}, {80, 40}, {100, 50}}, 2),
         Reason::NoRemovalOrder, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tile = 0;
        // The relaxed game's proof is a search, not a fact read off the position.
        EXPECT_EQ(solver::provenLoss(c.position, &tile),
                  c.reason == Reason::NoRemovalOrder ? Reason::None : c.reason);
        EXPECT_EQ(tile, c.tile);
        const Answer a = solver::solve(c.position, nodesOnly(1'000'000));
        EXPECT_EQ(a.verdict, Verdict::Lost);
        EXPECT_EQ(a.reason, c.reason);
        EXPECT_FALSE(winnableByExhaustion(c.position));
    }
}

// Guards against: any proof (the facts, the relaxed game, the complete search) calling a
// winnable position lost, and the solver missing a win in a small position. Random small
// positions are settled by searching every line through the rules and compared.
TEST(SolverFacts, SmallPositionsAgreeWithExhaustiveSearch) {
    const std::uint64_t seed = 20261212;
    std::mt19937_64 rng(seed);
    // Tile 100 and a pair adding up to 100 in most rounds (or nothing could be won), then a few
    // tiles that sums can reach, all in the top-left 4 x 4 cells.
    const std::vector<int> pool = {10, 20, 30, 40, 50, 60, 70, 80, 90, 5,
                                   95, 15, 85, 25, 75, 1,  2,  3,  4};
    std::map<std::pair<Verdict, Reason>, int> seenAnswers;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
        Position p;
        p.cells.fill(0);
        std::set<int> tiles;
        if (rng() % 8 != 0) {
            tiles.insert(100);
        }
        if (rng() % 8 != 0) {
            const int b = static_cast<int>(1 + rng() % 49);
            tiles.insert(b);
            tiles.insert(100 - b);
        }
        const int extra = static_cast<int>(rng() % 4);
        for (int i = 0; i < extra; ++i) {
            tiles.insert(pool[rng() % pool.size()]);
        }
        scatterInCorner(p, tiles, rng);
        if (p.tileCount() < 2) {
            continue;
        }
        p.hundredRest = static_cast<int>(rng() % 4);
        const bool winnable = winnableByExhaustion(p);
        if (solver::provenLoss(p) != Reason::None) {
            EXPECT_FALSE(winnable);
        }
        const Answer a = solver::solve(p, nodesOnly(2'000'000));
        ASSERT_NE(a.verdict, Verdict::Unknown);
        EXPECT_EQ(a.verdict == Verdict::Winnable, winnable);
        if (a.verdict == Verdict::Winnable) {
            EXPECT_TRUE(solver::lineWins(p, a.line));
        }
        ++seenAnswers[{a.verdict, a.reason}];
    }
    // The corpus reaches wins and several kinds of proof, or it proves little.
    EXPECT_GT((seenAnswers[{Verdict::Winnable, Reason::None}]), 10);
    EXPECT_GT((seenAnswers[{Verdict::Lost, Reason::NoWinningLine}]), 0);
    EXPECT_GT((seenAnswers[{Verdict::Lost, Reason::HundredRemoved}]), 0);
    EXPECT_GT((seenAnswers[{Verdict::Lost, Reason::NoFinishingPair}]), 0);
}

// The position with its rows and its columns reordered, and rows and columns exchanged when
// `exchange` is set: the same game, cell for cell.
Position rearranged(const Position& p, const std::array<int, 10>& rows,
                    const std::array<int, 10>& columns, bool exchange) {
    Position q = p;
    q.cells.fill(0);
    for (int c = 0; c < 100; ++c) {
        const int row = rows[static_cast<std::size_t>(c / 10)];
        const int column = columns[static_cast<std::size_t>(c % 10)];
        const int to = exchange ? column * 10 + row : row * 10 + column;
        q.cells[static_cast<std::size_t>(to)] = p.cells[static_cast<std::size_t>(c)];
    }
    return q;
}

// Guards against: the endgame search calling a winnable position lost (a pruning that is not
// sound, a key that merges two positions which are not the same game) or missing a win; and the
// search for a win among removals returning a line the rules do not win, or finding few of the
// wins. Random small positions are settled by searching every line through the rules and
// compared, and so is each one with its rows and columns reordered and exchanged, which must get
// the same answer.
TEST(SolverEndgame, AgreesWithExhaustiveSearch) {
    const std::uint64_t seed = 20261213;
    std::mt19937_64 rng(seed);
    std::map<solver::detail::EndgameResult, int> results;
    int wins = 0;
    int foundByRemovals = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
        Position p;
        p.cells.fill(0);
        scatterInCorner(p, solver_testing::builtBackwards(5, 2, rng), rng);
        p.hundredRest = static_cast<int>(rng() % 4);
        const bool winnable = winnableByExhaustion(p);
        std::array<int, 10> rows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        std::array<int, 10> columns = rows;
        std::shuffle(rows.begin(), rows.end(), rng);
        std::shuffle(columns.begin(), columns.end(), rng);
        for (const Position& q : {p, rearranged(p, rows, columns, round % 2 == 0)}) {
            std::vector<Move> line;
            const auto r = solver::detail::solveEndgame(
                q, [] { return false; }, 64u << 20, 100'000, line);
            ASSERT_NE(r, solver::detail::EndgameResult::GaveUp);
            EXPECT_EQ(r == solver::detail::EndgameResult::Won, winnable);
            if (r == solver::detail::EndgameResult::Won) {
                EXPECT_TRUE(solver::lineWins(q, line));
            }
            ++results[r];
            // Not complete, but never wrong: a line it finds wins by the rules.
            if (solver::detail::findEndgameWin(
                    q, [] { return false; }, 64u << 20, line)) {
                EXPECT_TRUE(solver::lineWins(q, line));
                ++foundByRemovals;
            }
            wins += winnable ? 1 : 0;
        }
    }
    // The corpus reaches wins and losses that only the search itself proves.
    EXPECT_GT(results[solver::detail::EndgameResult::Won], 20);
    EXPECT_GT(results[solver::detail::EndgameResult::Lost], 20);
    // Few tiles leave few arrangements: the search for a win finds nearly every one.
    EXPECT_GE(foundByRemovals * 10, wins * 9);
}

// Guards against: the endgame search ignoring its budget, and the solver leaving a careful
// player's endgame undecided. Positions after 86 removals of the random walks (14 tiles) are
// answered within a node budget, every line played through the rules.
TEST(SolverEndgame, DecidesEndgamesWithinItsBudget) {
    int decided = 0;
    int positions = 0;
    for (std::uint64_t seed = 1; seed <= 40 && positions < 8; ++seed) {
        SCOPED_TRACE("walk seed " + std::to_string(seed));
        const Position p = randomWalk(86, seed);
        if (p.tileCount() > solver::detail::kEndgameSearchTiles) {
            continue; // the walk got stuck early
        }
        ++positions;
        const Answer a = solver::solve(p, nodesOnly(1'000'000));
        EXPECT_LE(a.nodes, 1'000'000u);
        decided += a.verdict != Verdict::Unknown ? 1 : 0;
        if (a.verdict == Verdict::Winnable) {
            EXPECT_TRUE(solver::lineWins(p, a.line));
            EXPECT_EQ(positionPassedTwice(p, a.line), -1);
        }
    }
    EXPECT_GT(positions, 6);
    EXPECT_EQ(decided, positions);
}

// Guards against: the solver leaving undecided a careful player's endgame of 16 tiles that
// swaps can rearrange in more ways than the complete search can visit, and that the game on the
// set of tiles does not prove lost. This one is won only by bringing pairs together first.
TEST(SolverEndgame, WinsSixteenTilesThatSwapsRearrangeFreely) {
    // clang-format off
    const Position p = place({{57, 6}, {52, 20}, {29, 22}, {42, 28}, {49, 43}, {72, 47}, {1, 48},
                              {21, 50}, {55, 56}, {80, 69}, {51, 71}, {70, 79}, {86, 82},
                              {54, 83}, {100, 85}, {47, 89}});
    // clang-format on
    ASSERT_EQ(p.tileCount(), 16);
    const Answer a = solver::solve(p, nodesOnly(2'000'000));
    ASSERT_EQ(a.verdict, Verdict::Winnable);
    EXPECT_TRUE(solver::lineWins(p, a.line));
    EXPECT_EQ(positionPassedTwice(p, a.line), -1);
}

// Guards against: the same question with the same seed getting different answers.
TEST(SolverBudget, SameSeedSameAnswer) {
    for (const std::uint64_t seed : {1u, 7u}) {
        const Answer a = solver::solve(Position::start(), nodesOnly(20'000'000, seed));
        const Answer b = solver::solve(Position::start(), nodesOnly(20'000'000, seed));
        EXPECT_EQ(a.verdict, b.verdict);
        EXPECT_EQ(a.line, b.line);
        EXPECT_EQ(a.nodes, b.nodes);
    }
}

// Guards against: a search that ignores its node budget, its clock or a stop request.
TEST(SolverBudget, StopsOnBudgetAndOnRequest) {
    const Position hard = afterSolution(2, 30);

    const Answer byNodes = solver::solve(hard, nodesOnly(5'000));
    EXPECT_LE(byNodes.nodes, 5'000u);
    if (byNodes.verdict == Verdict::Unknown) {
        EXPECT_FALSE(byNodes.cancelled);
    }

    Budget shortTime;
    shortTime.time = std::chrono::milliseconds(50);
    shortTime.nodes = ~std::uint64_t{0};
    const Answer byTime = solver::solve(Position::start(), shortTime);
    EXPECT_LT(byTime.elapsed, std::chrono::seconds(5)); // generous: a loaded machine stalls

    std::stop_source stop;
    Answer cancelled;
    std::jthread worker(
        [&] { cancelled = solver::solve(hard, nodesOnly(~std::uint64_t{0}), stop.get_token()); });
    stop.request_stop();
    worker.join();
    if (cancelled.verdict == Verdict::Unknown) {
        EXPECT_TRUE(cancelled.cancelled);
    }
    EXPECT_LT(cancelled.elapsed, std::chrono::seconds(30));

    std::stop_source stopped;
    stopped.request_stop();
    const Answer before =
        solver::solve(Position::start(), nodesOnly(~std::uint64_t{0}), stopped.get_token());
    EXPECT_EQ(before.verdict, Verdict::Unknown);
    EXPECT_TRUE(before.cancelled);
}

} // namespace
