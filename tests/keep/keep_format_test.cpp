// The kept game's and the records' texts: what is written reads back, and nothing else does;
// a kept game comes back through the rules exactly as it was played.
#include "keep/kept_game.h"
#include "keep/records.h"
#include "replay/solutions.h"
#include "replay/step_script.h"
#include "engine/null_view.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using keep::KeptGame;
using keep::KeptMove;

// The moves of built-in solution 3 (99 moves, the last one the final pair).
std::vector<KeptMove> solutionMoves() {
    std::vector<KeptMove> moves;
    for (const replay::StepLine& line : replay::parseStepScript(replay::kSolutions[2].script)) {
        moves.push_back({line.first, line.second});
    }
    return moves;
}

// A game as the program holds it: `played` moves of solution 3 picked, then `undone` taken back.
struct PlayedGame {
    engine::NullView view;
    testing_support::FakeClock clock;
    engine::Game game{view, clock};
    PlayedGame(int played, int undone) {
        const std::vector<KeptMove> moves = solutionMoves();
        for (int i = 0; i < played; ++i) {
            engine::pickTile(game, engine::TileRef{moves[static_cast<std::size_t>(i)].first});
            engine::pickTile(game, engine::TileRef{moves[static_cast<std::size_t>(i)].second});
        }
        for (int i = 0; i < undone; ++i) {
            engine::undoMove(game);
        }
        game.help.hints = 2;
    }
};

// Guards against a kept game that reads back different, or restores to another position, or
// whose redo tail plays other moves than the program's own redo would.
TEST(KeptGame, RoundTripRestoresBoardHistoryAndRedo) {
    PlayedGame played(40, 3);
    const KeptGame kept = keep::keptFrom(played.game, 123456);
    EXPECT_EQ(kept.done.size(), 37u);
    EXPECT_EQ(kept.redo.size(), 3u);
    const std::string text = keep::serialise(kept);
    EXPECT_TRUE(
        text.starts_with("quorvane-game 1\r\nelapsed-ms 123456\r\nhelp 3 2 0\r\nmoves 37\r\n"))
        << text;
    const auto parsed = keep::parseKeptGame(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, kept);

    const auto restored = keep::replayKeptGame(*parsed);
    ASSERT_TRUE(restored);
    for (int row = 0; row < engine::kBoardSide; ++row) {
        for (int column = 0; column < engine::kBoardSide; ++column) {
            EXPECT_EQ(restored->board.numberAt(row, column),
                      played.game.board.numberAt(row, column));
        }
    }
    EXPECT_EQ(restored->board.tile(engine::TileRef{100}).enabled,
              played.game.board.tile(engine::TileRef{100}).enabled);
    EXPECT_EQ(restored->state.counters.steps, played.game.state.counters.steps);
    EXPECT_EQ(restored->state.counters.tilesRemoved, played.game.state.counters.tilesRemoved);
    EXPECT_EQ(restored->state.hundredCooldown, played.game.state.hundredCooldown);
    EXPECT_EQ(restored->state.disabledTile, played.game.state.disabledTile);
    ASSERT_EQ(restored->history.undone.size(), played.game.history.undone.size());
    for (std::size_t i = 0; i < restored->history.undone.size(); ++i) {
        EXPECT_EQ(restored->history.undone[i].first, played.game.history.undone[i].first);
        EXPECT_EQ(restored->history.undone[i].removed, played.game.history.undone[i].removed);
    }

    // The restored game redoes and undoes as the played one does.
    engine::NullView view;
    testing_support::FakeClock clock;
    engine::Game game{view, clock};
    game.board = restored->board;
    game.state = restored->state;
    game.state.startTime = 1;
    game.history = restored->history;
    ASSERT_TRUE(engine::redoMove(game));
    ASSERT_TRUE(engine::redoMove(played.game));
    EXPECT_EQ(game.state.counters.tilesRemoved, played.game.state.counters.tilesRemoved);
    for (int i = 0; i < 38; ++i) {
        ASSERT_TRUE(engine::undoMove(game)) << i;
    }
    EXPECT_EQ(game.state.counters.steps, 0);
    EXPECT_EQ(game.board.tileCount(), engine::kTileCount);
}

// Guards against a damaged, cut or foreign file being taken for a game: every proper prefix of
// a kept text is refused (a write cut short anywhere), as are the cases in the table.
TEST(KeptGame, RefusesAnythingButWhatWasWritten) {
    PlayedGame played(12, 2);
    const std::string text = keep::serialise(keep::keptFrom(played.game, 5000));
    for (std::size_t n = 0; n < text.size(); ++n) {
        EXPECT_FALSE(keep::parseKeptGame(std::string_view(text).substr(0, n))) << n;
    }
    const auto replace = [&text](std::string_view from, std::string_view to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const std::vector<std::string> bad = {
        replace("quorvane-game 1", "quorvane-game 2"), // a later version
        replace("quorvane-game 1", "quorvane-game 01"),
        replace("elapsed-ms 5000", "elapsed-ms -5"),
        replace("elapsed-ms 5000", "elapsed-ms 5e3"),
        replace("help 2 2 0", "help 2 2"),
        replace("help 2 2 0", "help 2 2 0 0"),
        replace("moves 10", "moves 11"),
        replace("moves 10", "moves 9"),
        replace("redo 2", "redo 3"),
        replace("\r\nend\r\n", "\r\nend\r\nmore\r\n"),
        replace("\r\nend\r\n", "\r\nend"),
        replace("\r\n", "\n"),
        text + "x",
        std::string("\x00\xff\xfe garbage\r\n", 13),
        std::string(keep::kMaxKeptFileBytes + 1, '0'),
    };
    for (const std::string& t : bad) {
        EXPECT_FALSE(keep::parseKeptGame(t)) << t.substr(0, 200);
    }
    // Move lines in any form but the log's own: the step reader would forgive these.
    const std::string firstMove = text.substr(text.find("moves 10\r\n") + 10, 5);
    for (const char* line : {"1,91", " 01,91", "01,91 ", "01.0,91", "00,91", "01,101", "01;91"}) {
        EXPECT_FALSE(keep::parseKeptGame(replace(firstMove, line))) << line;
    }
}

// Guards against restoring a position the rules never reach: an illegal or impossible move
// anywhere (also in the redo tail), a won game, or a game with no move.
TEST(KeptGame, ReplayRefusesIllegalGames) {
    const std::vector<KeptMove> moves = solutionMoves();
    KeptGame legal;
    legal.done.assign(moves.begin(), moves.begin() + 10);
    ASSERT_TRUE(keep::replayKeptGame(legal));

    struct Case {
        const char* name;
        KeptGame game;
    };
    std::vector<Case> cases;
    cases.push_back({"no move", {}});
    KeptGame notInLine = legal;
    notInLine.done.push_back({1, 12}); // different row and column on the fresh board
    cases.push_back({"not in one line", notInLine});
    KeptGame same = legal;
    same.done[3] = {5, 5};
    cases.push_back({"a tile with itself", same});
    KeptGame removed = legal;
    removed.done.push_back({removed.done[0].first + removed.done[0].second, 2});
    cases.push_back({"a removed tile", removed});
    KeptGame badRedo = legal;
    badRedo.redo = {moves[10], {1, 12}};
    cases.push_back({"an illegal redo", badRedo});
    KeptGame won;
    won.done = moves;
    cases.push_back({"a won game", won});
    for (const Case& c : cases) {
        EXPECT_FALSE(keep::replayKeptGame(c.game)) << c.name;
    }
}

// ---- Records ------------------------------------------------------------------------------

// Guards against records counted wrongly: games with and without help apart, a win's figures
// only from wins, a record only when beaten, and paces compared exactly.
TEST(Records, CountsGamesAndKeepsTheBest) {
    keep::Records r;
    using K = keep::RecordKind;
    using Set = std::vector<K>;
    struct Step {
        keep::GameResult game;
        Set set;
    };
    const std::vector<Step> steps = {
        {{40, 50, 80'000, false, false}, {K::MostRemoved, K::BestPace}},
        {{30, 30, 30'000, false, false}, {K::BestPace}},               // 1000 ms/tile beats 2000
        {{30, 30, 30'000, false, false}, {}},                          // equal is no record
        {{10, 10, 5'000, false, true}, {K::MostRemoved, K::BestPace}}, // helped: its own table
        {{0, 7, 1'000, false, false}, {}},                             // nothing removed
        {{100, 99, 600'000, true, false},
         {K::MostRemoved, K::FastestWin, K::FewestWinMoves}}, // 6000 ms/tile: no pace record
        {{100, 120, 500'000, true, false}, {K::FastestWin}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(keep::addGame(r, s.game), s.set);
    }
    EXPECT_EQ(r.played, 7);
    EXPECT_EQ(r.won, 2);
    EXPECT_EQ(r.unaided.mostRemoved, 100);
    EXPECT_EQ(r.unaided.bestPace, (keep::BestGames::Pace{30'000, 30}));
    EXPECT_EQ(r.unaided.fastestWinMs, 500'000);
    EXPECT_EQ(r.unaided.fewestWinMoves, 99);
    EXPECT_EQ(r.helped.mostRemoved, 10);
    EXPECT_FALSE(r.helped.fastestWinMs);
}

// Guards against records that read back different, or a damaged records file being trusted.
TEST(Records, ReadBackExactlyAndRefuseDamage) {
    keep::Records r;
    keep::addGame(r, {40, 50, 80'000, false, false});
    keep::addGame(r, {100, 99, 600'000, true, true});
    const std::string text = keep::serialise(r);
    ASSERT_EQ(keep::parseRecords(text), r);
    EXPECT_EQ(keep::parseRecords(keep::serialise(keep::Records{})), keep::Records{});
    for (std::size_t n = 0; n < text.size(); ++n) {
        EXPECT_FALSE(keep::parseRecords(std::string_view(text).substr(0, n))) << n;
    }
    std::string future = text;
    future.replace(future.find("records 1"), 9, "records 2");
    std::string moreWins = text;
    moreWins.replace(moreWins.find("won 1"), 5, "won 9");
    for (const std::string& t : {future, moreWins, text + "x", std::string("\x01\x02\r\n")}) {
        EXPECT_FALSE(keep::parseRecords(t)) << t;
    }
}

} // namespace
