// Undo and redo in the rules: each move taken back restores exactly the state before it, redo
// plays it again, and neither runs when it must not.
#include "engine/game.h"
#include "engine/move_rules.h"
#include "replay/solutions.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using engine::Game;
using engine::TileRef;
using testing_support::FakeClock;
using testing_support::RecordingView;

namespace {

// Everything a move may change that the player can see or that decides later moves.
struct Snapshot {
    std::array<int, engine::kTileCount> cells{};
    std::array<bool, engine::kTileCount> enabled{};
    int steps = 0, eliminating = 0, removed = 0, cooldown = 0;
    std::optional<TileRef> disabledTile;
    std::string log;
    bool operator==(const Snapshot&) const = default;
};

struct HistoryTest : ::testing::Test {
    RecordingView view;
    FakeClock clock;
    Game game{view, clock};

    void move(int a, int b) {
        engine::pickTile(game, TileRef{a});
        engine::pickTile(game, TileRef{b});
    }
    Snapshot snapshot() const {
        Snapshot s;
        for (int cell = 0; cell < engine::kTileCount; ++cell) {
            s.cells[cell] =
                game.board.numberAt(cell / engine::kBoardSide, cell % engine::kBoardSide);
            s.enabled[cell] = game.board.tile(TileRef{cell + 1}).enabled;
        }
        const engine::GameState& st = game.state;
        s.steps = st.counters.steps;
        s.eliminating = st.counters.eliminatingSteps;
        s.removed = st.counters.tilesRemoved;
        s.cooldown = st.hundredCooldown;
        s.disabledTile = st.disabledTile;
        s.log = view.stepLog;
        return s;
    }
};

struct UndoCase {
    const char* name;
    std::vector<std::pair<int, int>> before; // moves played first
    std::pair<int, int> move;                // the move taken back and played again
};

// Every kind of move: a removal, a swap that removes nothing, a pick of tile 100 (which then
// rests), the removal that brings it back, the pair that removes tile 100 itself, a move whose
// result is one of its own pair, and tile 100 designated while it rests (as a replay may).
const UndoCase kUndoCases[] = {
    {"removal", {}, {1, 91}},
    {"swap_removing_nothing", {{91, 11}}, {91, 11}},
    {"hundred_used", {}, {100, 30}},
    {"hundred_back_after_rest", {{100, 30}, {1, 91}, {2, 92}}, {3, 93}},
    {"pair_removing_hundred", {}, {10, 90}},
    {"result_is_first_pick", {}, {97, 100}},
    {"resting_hundred_designated", {{100, 30}}, {100, 40}},
};

class UndoTable : public HistoryTest, public ::testing::WithParamInterface<UndoCase> {};

// Guards undo's exactness: board, tile 100's flag and rest, counters and log as before the
// move, the removed tile back in its cell; and redo's: the position after the move again.
TEST_P(UndoTable, UndoRestoresTheStateBeforeAndRedoTheStateAfter) {
    const UndoCase& c = GetParam();
    for (const auto& [a, b] : c.before) {
        move(a, b);
    }
    if (std::string(c.name) == "resting_hundred_designated") {
        game.replayActive = true; // a replay's script may name the resting tile
    }
    const Snapshot before = snapshot();
    move(c.move.first, c.move.second);
    game.replayActive = false;
    const Snapshot after = snapshot();
    ASSERT_NE(before, after);
    ASSERT_EQ(after.steps, before.steps + 1);

    view.clear();
    ASSERT_TRUE(engine::undoMove(game));
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(game.state.busy);
    EXPECT_EQ(game.help.undos, 1);
    const auto& rec = game.history.undone.back();
    if (rec.removed) {
        EXPECT_FALSE(
            view.callsStartingWith("restore " + std::to_string(rec.removed->number)).empty());
    }
    EXPECT_FALSE(view.callsStartingWith("quickswap ").empty());
    EXPECT_EQ(view.callsStartingWith("unappend").size(), 1u);

    view.clear();
    ASSERT_TRUE(engine::redoMove(game));
    EXPECT_EQ(snapshot(), after);
    EXPECT_FALSE(game.state.busy);
    EXPECT_TRUE(game.history.undone.empty());
}

INSTANTIATE_TEST_SUITE_P(Moves, UndoTable, ::testing::ValuesIn(kUndoCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Guards the whole way back and forth: a long game (the 99-move solution's first 70 moves)
// undone to its first move is the fresh board with the clock still running, and redone to the
// end is the game as it was, log included; the log always lists exactly the moves that stand.
TEST_F(HistoryTest, UndoToTheFirstMoveAndRedoToTheEnd) {
    const std::string_view script = replay::kSolutions[2].script;
    std::vector<Snapshot> along{snapshot()};
    std::size_t from = 0;
    for (int i = 0; i < 70; ++i) {
        const std::size_t end = script.find("\r\n", from);
        const std::string line(script.substr(from, end - from));
        move(std::stoi(line.substr(0, line.find(','))), std::stoi(line.substr(line.find(',') + 1)));
        along.push_back(snapshot());
        from = end + 2;
    }
    along.front().log.clear(); // the first click emptied the log
    const std::int64_t started = game.state.startTime;
    for (int i = 70; i > 0; --i) {
        ASSERT_TRUE(engine::undoMove(game)) << i;
        ASSERT_EQ(snapshot(), along[static_cast<std::size_t>(i - 1)]) << "after undoing move " << i;
    }
    EXPECT_FALSE(engine::canUndo(game));
    EXPECT_FALSE(engine::undoMove(game));
    EXPECT_EQ(game.state.startTime, started); // the clock is not undone
    for (int i = 1; i <= 70; ++i) {
        ASSERT_TRUE(engine::redoMove(game)) << i;
        ASSERT_EQ(snapshot(), along[static_cast<std::size_t>(i)]) << "after redoing move " << i;
    }
    EXPECT_FALSE(engine::canRedo(game));
}

// Guards the redo list's end: a new move after undo clears it, and only moves that stood are
// in the past (an illegal pair is none).
TEST_F(HistoryTest, ANewMoveAfterUndoClearsRedo) {
    move(1, 91);
    move(2, 12);
    ASSERT_TRUE(engine::undoMove(game));
    ASSERT_TRUE(engine::canRedo(game));
    move(12, 91); // not in one line: refused, no move
    EXPECT_TRUE(engine::canRedo(game));
    move(3, 13);
    EXPECT_FALSE(engine::canRedo(game));
    EXPECT_EQ(game.history.done.size(), 2u);
    EXPECT_EQ(view.stepLog, "01,91\r\n03,13\r\n");
}

// Guards the moments without a past to touch: before the first move, during a move's
// animations, during a replay or a finish, and after a win or a new game; a pending first
// pick is dropped by undo.
TEST_F(HistoryTest, RefusedWhenThereIsNoPastOrTheBoardIsBusy) {
    EXPECT_FALSE(engine::undoMove(game));
    engine::pickTile(game, TileRef{5});
    EXPECT_FALSE(engine::undoMove(game)); // a pick is not a move
    engine::pickTile(game, TileRef{95});
    // During the next move's animations, undo and redo are refused and change nothing.
    int refused = 0;
    view.during = [&](const std::string& call) {
        if (call.rfind("glide", 0) == 0 || call.rfind("flash", 0) == 0) {
            refused += engine::undoMove(game) ? 0 : 1;
            refused += engine::redoMove(game) ? 0 : 1;
        }
    };
    move(1, 91);
    view.during = nullptr;
    EXPECT_GE(refused, 2);
    EXPECT_EQ(game.history.done.size(), 2u);
    for (bool* flag : {&game.replayActive, &game.finishActive}) {
        *flag = true;
        EXPECT_FALSE(engine::canUndo(game));
        EXPECT_FALSE(engine::undoMove(game));
        *flag = false;
    }
    engine::pickTile(game, TileRef{3});
    ASSERT_TRUE(engine::undoMove(game));
    EXPECT_FALSE(game.state.firstPick);
    EXPECT_FALSE(view.callsStartingWith("look 3 Normal").empty());
    engine::newGame(game);
    EXPECT_FALSE(engine::canUndo(game));
    EXPECT_FALSE(engine::canRedo(game));
    EXPECT_EQ(game.help, engine::HelpUsed{});
}

// Guards the pure rules: applyMove refuses what a pick refuses, and makes the final pair's win.
TEST(ApplyMove, RefusesIllegalPairsAndTakesTheFinalPair) {
    engine::Board board;
    engine::GameState state;
    EXPECT_FALSE(engine::applyMove(board, state, TileRef{12}, TileRef{91})); // not in a line
    EXPECT_FALSE(engine::applyMove(board, state, TileRef{5}, TileRef{5}));
    board.removeTile(TileRef{7});
    EXPECT_FALSE(engine::applyMove(board, state, TileRef{7}, TileRef{8}));
    EXPECT_EQ(state.counters.steps, 0);

    // Only 30 and 70 left, in one column after a setup by hand.
    for (int n = 1; n <= engine::kTileCount; ++n) {
        if (n != 30 && n != 70) {
            board.removeTile(TileRef{n});
        }
    }
    state.counters.tilesRemoved = engine::kRemovalsBeforeFinalPair;
    ASSERT_TRUE(engine::applyMove(board, state, TileRef{30}, TileRef{70}));
    EXPECT_EQ(board.tileCount(), 0);
    EXPECT_EQ(state.counters.tilesRemoved, engine::kTileCount);
}

} // namespace
