// Random player actions fired at random moments (inside moves, replays and open boxes), with
// the game's invariants checked all along.
#include "replay/solutions.h"
#include "replay/step_script.h"
#include "engine/null_view.h"
#include "ui/replay_panel.h"
#include "ui/step_box.h"
#include "ui/toolkit.h"
#include "ui/ui_fixture.h"
#include "ui/ui_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>

namespace {

using engine::TileRef;

// Stands in for the real clock in the shadow game: each uptimeMs call adds one and returns the
// result, so the first reading is 2 and every later one is one higher, whatever the wall clock
// does.
class CountingClock : public engine::Clock {
public:
    std::int64_t now = 1;
    std::int64_t uptimeMs() override { return ++now; }
};

// A fixed set of seeds keeps the suite repeatable; QUORVANE_MONKEY_SEED runs one seed instead
// ("random" for a fresh one).
std::vector<std::uint64_t> seedsFromEnvironment() {
    // An unset or empty variable falls through to the fixed seeds, so setting it to an empty
    // string does not change the suite.
    if (const char* s = std::getenv("QUORVANE_MONKEY_SEED"); s && *s) {
        if (std::string(s) == "random") {
            // One fresh seed per run; the test prints it first, so a failing run can be repeated
            // with the number.
            return {std::random_device{}()};
        }
        // strtoull reads leading decimal digits only, so a value with no digits at the start
        // becomes seed 0.
        return {std::strtoull(s, nullptr, 10)};
    }
    // Each value becomes one instance of the parameterised test through the INSTANTIATE line at
    // the end.
    return {1, 2, 3, 4, 5, 6};
}

int actionsFromEnvironment() {
    if (const char* s = std::getenv("QUORVANE_MONKEY_ACTIONS"); s && *s) {
        // atoi yields 0 for text with no digits; with 0 wanted, the first tick drains at once and
        // the run only checks that the program comes to rest.
        return std::atoi(s);
    }
    return 4000;
}

// The window under test comes from WindowTest; the gtest parameter is the seed that drives every
// random choice through rng.
class MonkeyTest : public uitest::WindowTest, public ::testing::WithParamInterface<std::uint64_t> {
protected:
    std::mt19937_64 rng;
    // act raises this for its whole length, and tick refuses new actions while more than 6 are
    // running, which bounds how deep actions nest inside each other's waits.
    int depth = 0; // actions running now, nested inside each other's waits
    int actionsDone = 0;
    int actionsWanted = 0;
    // Set by drain and never cleared, so once the run ends or fails, every box is answered with
    // its default button.
    bool draining = false;
    bool calm =
        false; // a calm phase only answers boxes, so that replays and games run their course
    // Counts ticks, acting or not; calmUntil is the turn at which a calm phase ends.
    int turns = 0;
    int calmUntil = 0;
    std::vector<std::string> trail; // the latest actions, for the failure message
    std::string failure;
    std::map<std::string, int> kinds; // how often each kind of action ran
    int maxSteps = 0, maxRemoved = 0, victories = 0;
    // Moves seen taken back and played again, so that a run shows undo and redo really ran.
    int undosSeen = 0, redosSeen = 0, keysToActiveWindow = 0;
    // The game's generation and history sizes at the previous check, compared with the current
    // ones to spot undos and redos.
    std::uint64_t lastGeneration = 0;
    std::size_t lastDone = 0, lastUndone = 0;

    // Gives a value in [0, n); n must be at least 1, since rng() % 0 is undefined.
    int roll(int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); }

    // Only the first failure is kept, because later ones usually follow from it; drain then winds
    // the program down.
    void fail(const std::string& what) {
        if (failure.empty()) {
            std::ostringstream out;
            out << what << " (after " << actionsDone << " actions; latest:";
            // Lists at most the last 12 trail entries: with 20 entries, i starts at 8 and entries
            // 8 to 19 are printed.
            for (std::size_t i = trail.size() > 12 ? trail.size() - 12 : 0; i < trail.size(); ++i) {
                out << " " << trail[i];
            }
            out << ")";
            failure = out.str();
        }
    }

    // ---- Invariants ----

    void checkInvariants() {
        engine::Game& g = window->game();
        maxSteps = std::max(maxSteps, g.state.counters.steps);
        maxRemoved = std::max(maxRemoved, g.state.counters.tilesRemoved);
        // Histories are compared only within one game; a new generation starts with new histories,
        // and treating that change as an undo or redo would be wrong.
        if (g.generation == lastGeneration) {
            // An undone stack that grew counts as an undo. An undone stack that shrank while the
            // done stack grew counts as a redo, the bool adding 0 or 1.
            undosSeen += g.history.undone.size() > lastUndone ? 1 : 0;
            redosSeen += g.history.undone.size() < lastUndone && g.history.done.size() > lastDone;
        }
        lastGeneration = g.generation;
        lastDone = g.history.done.size();
        lastUndone = g.history.undone.size();
        // Counts checks that see all tiles removed, not distinct wins, since a won board can be
        // seen by many ticks; the printout calls them victory checks.
        if (g.state.counters.tilesRemoved == 100) {
            ++victories;
        }
        const engine::Board& board = g.board;
        const auto& c = g.state.counters;
        // Eliminating steps are a subset of all steps, so they can never outnumber them.
        if (c.eliminatingSteps > c.steps) {
            fail("more eliminating steps than steps");
        }
        int seen = 0;
        // Tiles are numbered from 1 to kTileCount. Each tile on the board needs a live widget, and
        // each removed tile needs no widget at all.
        for (int n = 1; n <= engine::kTileCount; ++n) {
            const engine::Tile& t = board.tile(TileRef{n});
            ui::TileWidget* w = window->board().tileWidget(n);
            if (t.onBoard) {
                ++seen;
                // The board's two views must agree: the tile's recorded row and column must hold
                // its own number.
                if (board.numberAt(t.row, t.column) != n) {
                    fail("tile " + std::to_string(n) + " is not in its own cell");
                }
                if (w == nullptr || w->destroyed()) {
                    fail("tile " + std::to_string(n) + " is on the board without a widget");
                } else if (!g.state.busy && w->pos() != QPoint(t.column * 50, t.row * 50)) {
                    fail("tile " + std::to_string(n) + "'s widget is off its cell");
                }
            } else if (w != nullptr) {
                fail("removed tile " + std::to_string(n) + " still has a widget");
            }
        }
        // The tiles found on the board must match the board's own count.
        if (seen != board.tileCount()) {
            fail("tile count disagrees with the tiles on the board");
        }
        int shown = 0;
        // All visible tile widgets are counted, not just those reachable by number, which catches
        // stray widgets the board no longer tracks; the template label is excluded.
        for (ui::TileWidget* w : window->findChildren<ui::TileWidget*>()) {
            if (w != window->board().templateLabel() && !w->destroyed() && !w->isHidden()) {
                ++shown;
            }
        }
        if (shown != board.tileCount()) {
            fail("shown tile widgets (" + std::to_string(shown) + ") disagree with the board (" +
                 std::to_string(board.tileCount()) + ")");
        }
        // The checks below hold only between moves.
        if (g.state.busy) {
            return; // a move or a reset is halfway: the rest holds between moves
        }
        // With kTileCount tiles at the start, the removed count must equal the tiles that are
        // gone.
        if (c.tilesRemoved != engine::kTileCount - board.tileCount()) {
            fail("tilesRemoved disagrees with the board");
        }
        // Each step must stand as exactly one undoable move.
        if (static_cast<std::size_t>(c.steps) != g.history.done.size()) {
            fail("the moves that stand for undo (" + std::to_string(g.history.done.size()) +
                 ") disagree with the move counter (" + std::to_string(c.steps) + ")");
        }
        // Only a started game has a step log to replay.
        if (g.state.startTime != 0) {
            checkStepLogReplays();
        }
    }

    // The step box of the game in progress, played on a fresh board by the rules alone, must
    // give this very board and these counters.
    void checkStepLogReplays() {
        // A shadow game with no view replays the log through the rules alone, then its counters
        // and board are compared with the live game.
        const engine::Game& g = window->game();
        const std::string log = window->stepBox()->logText().toStdString();
        engine::NullView view;
        CountingClock clock;
        engine::Game shadow(view, clock);
        bool won = false;
        // The log is converted to the script's line ends before parseStepScript reads it.
        const std::string script = replay::toScriptLineEnds(log);
        for (const auto& line : replay::parseStepScript(script)) {
            const auto a = shadow.board.findTile(line.first);
            const auto b = shadow.board.findTile(line.second);
            // A line fails if either tile is absent, the two tiles don't share a line, or any move
            // follows a winning one.
            if (!a || !b || !shadow.board.sameLine(*a, *b) || won) {
                fail("the step box holds a line that is no legal swap: " +
                     std::string(line.lineText));
                return;
            }
            engine::pickTile(shadow, *a);
            // Only the second pick's result is kept as the win flag.
            won = engine::pickTile(shadow, *b);
        }
        const auto& c = g.state.counters;
        // After a win the shadow's board is already rebuilt, so the only check left is that the
        // live game shows all tiles removed.
        if (won) {
            if (c.tilesRemoved != 100) {
                fail("the step box holds a won game, the board does not");
            }
            return;
        }
        const auto& s = shadow.state.counters;
        // All three counters must match before the board is compared cell by cell.
        if (s.steps != c.steps || s.eliminatingSteps != c.eliminatingSteps ||
            s.tilesRemoved != c.tilesRemoved) {
            fail("the step box replays to other counters");
            return;
        }
        for (int r = 0; r < engine::kBoardSide; ++r) {
            for (int col = 0; col < engine::kBoardSide; ++col) {
                if (shadow.board.numberAt(r, col) != g.board.numberAt(r, col)) {
                    fail("the step box replays to another board");
                    return;
                }
            }
        }
    }

    // ---- Actions ----

    QString randomClipboard() {
        // Five fixed kinds take one chance in eight each; the other three in eight (cases 5 to 7)
        // build random lines.
        switch (roll(8)) {
        case 0:
            return {};
        case 1: {
            // A real solution cut to 200 characters, so the replay usually ends part way, often
            // inside a line.
            const auto script = replay::kSolutions[roll(3)].script;
            return QString::fromUtf8(script.data(), static_cast<qsizetype>(script.size()))
                .left(200);
        }
        case 2:
            // Values 0 and 101, the kind the replay tests answer with a range prompt, plus blank
            // lines.
            return QStringLiteral("0,5\n5,101\n\n");
        case 3:
            // A line that names one tile twice, a pair of numbers, and full-width digits and
            // comma.
            return QStringLiteral("5,5\n91,11\n１，２\n");
        case 4:
            // The game's own log, so the replay redoes the game in progress.
            return window->stepBox()->logText();
        default: {
            QString text;
            const int lines = 1 + roll(6);
            // roll(103) - 1 spans -1 to 101, both edges of the tile numbers included: a roll of 0
            // gives -1, a roll of 102 gives 101. Line ends mix CRLF and LF.
            for (int i = 0; i < lines; ++i) {
                text += QString::number(roll(103) - 1) + "," + QString::number(roll(103) - 1) +
                        (roll(2) ? "\r\n" : "\n");
            }
            return text;
        }
        }
    }

    ui::TileWidget* randomLiveTile() {
        // Chosen uniformly among the widgets findByTag returns; nullptr when there are none.
        const auto tiles = window->board().findByTag(1, 100);
        return tiles.isEmpty() ? nullptr : tiles[roll(static_cast<int>(tiles.size()))];
    }

    // A point of the grid whose cell is empty, or the window's background.
    QPoint randomBackgroundPoint() {
        // Up to 20 random cells are tried. If none is empty, the fallback is the centre of the
        // top-left cell, which may still hold a tile.
        for (int tries = 0; tries < 20; ++tries) {
            const int r = roll(10), col = roll(10);
            if (window->game().board.numberAt(r, col) == 0) {
                return {col * 50 + 25, r * 50 + 25};
            }
        }
        return {25, 25};
    }

    // Clicks one button of a randomly chosen open box; returns false when no box is open or the
    // chosen widget is not a QMessageBox with buttons.
    bool answerABox() {
        const auto boxes = ui::openMessageBoxes();
        if (boxes.isEmpty()) {
            return false;
        }
        auto* box = qobject_cast<QMessageBox*>(boxes[roll(static_cast<int>(boxes.size()))]);
        if (box == nullptr || box->buttons().isEmpty()) {
            return false;
        }
        const auto buttons = box->buttons();
        // While draining or calm, the box gets its default answer, so replays and games run on
        // instead of being cut off by a random No.
        QAbstractButton* b = draining || calm ? box->defaultButton()
                                              : buttons[roll(static_cast<int>(buttons.size()))];
        trail.push_back("answer:" + b->text().toStdString());
        (b ? b : buttons.front())->click();
        return true;
    }

    // A menu item chosen as the menu shows it: enabled or not as the game stands now.
    void triggerAction(const char* caption) {
        // Enabled states are refreshed first, so a command the menu would grey out right now is
        // skipped and leaves no trail entry.
        window->commandMenu().updateEnabledStates();
        QAction* a = window->commandMenu().action(caption);
        if (a != nullptr && a->isEnabled()) {
            trail.push_back(std::string("menu:") + caption);
            a->trigger();
        }
    }

    // Mostly a tile in the first pick's row or column, so that games get somewhere.
    ui::TileWidget* tileToClick() {
        const engine::Game& g = window->game();
        // Seven times in ten, when a first pick exists and its tile is still on the board, a tile
        // sharing its row or column is chosen, so swaps are mostly legal.
        if (g.state.firstPick && roll(10) < 7 && g.board.findTile(g.state.firstPick->number)) {
            const engine::Tile& f = g.board.tile(*g.state.firstPick);
            std::vector<int> partners;
            for (int i = 0; i < engine::kBoardSide; ++i) {
                // Each index adds the cell in the pick's row and the cell in its column; empty
                // cells (0) and the pick itself are skipped.
                for (int n : {g.board.numberAt(f.row, i), g.board.numberAt(i, f.column)}) {
                    if (n != 0 && n != f.number) {
                        partners.push_back(n);
                    }
                }
            }
            if (!partners.empty()) {
                // A partner without a widget falls back to a random live tile.
                if (ui::TileWidget* t = window->board().tileWidget(
                        partners[roll(static_cast<int>(partners.size()))])) {
                    return t;
                }
            }
        }
        return randomLiveTile();
    }

    // A shortcut as the desktop delivers it, to the main window (it acts only while the main
    // window is the active one, as on a desktop).
    void shortcut(const char* name, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        trail.push_back(std::string("key:") + name);
        // Half the time the window is activated first. Otherwise the key may reach the window
        // while it is inactive, which checks that such a shortcut does nothing.
        if (QGuiApplication::focusWindow() != window->windowHandle() && roll(2) == 0) {
            window->activateWindow(); // as a player clicks into the window first
        }
        // Counts only the keys that reach the window while it is active, the ones that can take
        // effect.
        keysToActiveWindow += QGuiApplication::focusWindow() == window->windowHandle() ? 1 : 0;
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }

    // One weighted action from a roll of 0 to 1149: tile clicks take 420 of 1150, box answers 240,
    // and each command a small band. Actions may pump events, so tick and further actions can run
    // inside them.
    void act() {
        ++depth;
        const int pick = roll(1150);
        if (pick < 420) {
            if (ui::TileWidget* t = tileToClick()) {
                trail.push_back("click:" + std::to_string(t->number()));
                QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
            }
        } else if (pick < 470) {
            if (ui::TileWidget* t = randomLiveTile()) {
                trail.push_back("right:" + std::to_string(t->number()));
                QTest::mouseClick(t, Qt::RightButton, Qt::NoModifier, QPoint(25, 25));
            }
        } else if (pick < 500) {
            const QPoint p = randomBackgroundPoint();
            trail.push_back("background");
            QTest::mouseClick(window.get(), roll(2) ? Qt::LeftButton : Qt::RightButton,
                              Qt::NoModifier, p);
        } else if (pick < 560) {
            if (ui::TileWidget* t = randomLiveTile()) {
                trail.push_back("hover:" + std::to_string(t->number()));
                // A move with no button pressed, sent straight to the tile, acts as a hover.
                QMouseEvent move(QEvent::MouseMove, QPointF(20, 20),
                                 t->mapToGlobal(QPointF(20, 20)), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(t, &move);
            }
        } else if (pick < 800) {
            answerABox();
        } else if (pick < 840) {
            if (ui::ReplayPanel* p = window->replayHost().panel()) {
                // Stop one time in three, otherwise the pause button; its caption goes into the
                // trail as the button shows it.
                QPushButton* b = roll(3) == 0 ? p->stopButton() : p->pauseButton();
                trail.push_back("panel:" + b->text().toStdString());
                b->click();
            }
        } else if (pick < 860) {
            // The clipboard is filled first, because Ctrl+B in the step box replays the clipboard.
            QGuiApplication::clipboard()->setText(randomClipboard());
            trail.push_back("ctrl+b");
            QTest::keyClick(window->stepBox(), Qt::Key_B, Qt::ControlModifier);
        } else if (pick < 870) {
            trail.push_back("solution");
            // The action for one of the first three solutions, if there is one.
            if (QAction* a = window->commandMenu().solutionAction(roll(3))) {
                a->trigger();
            }
        } else if (pick < 880) {
            triggerAction(ui::texts::kMenuNewGame);
        } else if (pick < 890) {
            triggerAction(ui::texts::kMenuSettle);
        } else if (pick < 910) {
            triggerAction(ui::texts::kMenuQuiet);
        } else if (pick < 920) {
            triggerAction(ui::texts::kMenuKeepOnTop);
        } else if (pick < 930) {
            triggerAction(ui::texts::kMenuRules);
        } else if (pick < 935) {
            triggerAction(ui::texts::kMenuAbout);
        } else if (pick < 940) {
            triggerAction(ui::texts::kMenuMySteps);
        } else if (pick < 950) {
            window->tray().onTrayEvent(1 + roll(3));
            trail.push_back("tray");
        } else if (pick < 970) {
            if (window->commandMenu().menu() != nullptr &&
                window->commandMenu().menu()->isVisible()) {
                window->commandMenu().menu()->close();
                trail.push_back("menu closed");
            }
        } else if (pick < 985) {
            triggerAction(ui::texts::kMenuHint);
        } else if (pick < 990) {
            triggerAction(ui::texts::kMenuFinish);
        } else if (pick < 1000) {
            triggerAction(ui::texts::kMenuCancel);
        } else if (pick < 1050) {
            shortcut("undo", Qt::Key_Z, Qt::ControlModifier);
        } else if (pick < 1070) {
            triggerAction(ui::texts::kMenuUndo);
        } else if (pick < 1100) {
            if (roll(2)) {
                shortcut("redo", Qt::Key_Y, Qt::ControlModifier);
            } else {
                shortcut("redo", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            }
        } else if (pick < 1120) {
            triggerAction(ui::texts::kMenuRedo);
        } else if (pick < 1125) {
            triggerAction(ui::texts::kMenuWarnLost);
        } else if (pick < 1140) {
            shortcut("hint", Qt::Key_H, Qt::NoModifier);
        } else {
            // A burst of undos, as a held key repeats them.
            for (int i = 0; i < 10; ++i) {
                shortcut("undo", Qt::Key_Z, Qt::ControlModifier);
            }
        }
        // Tallies by the text before ':', so "click:37" counts as click and "menu closed" as
        // itself; if this action pushed nothing, the previous entry is counted again.
        if (!trail.empty()) {
            ++kinds[trail.back().substr(0, trail.back().find(':'))];
        }
        --depth;
    }

    // Ends whatever is running: boxes answered with their default, replays stopped or resumed.
    void drain() {
        // Handles at most one box per tick; later ticks answer the rest until the program rests.
        draining = true;
        answerABox();
        if (ui::ReplayPanel* p = window->replayHost().panel()) {
            p->stopButton()->click();
        }
        if (window->commandMenu().menu() != nullptr && window->commandMenu().menu()->isVisible()) {
            window->commandMenu().menu()->close();
        }
        if (!window->isVisible()) {
            window->tray().onTrayEvent(1);
        }
    }

    // Runs inside every event pumping of the program, wherever it waits.
    void tick() {
        checkInvariants();
        if (!failure.empty()) {
            drain();
            return;
        }
        // Once the wanted actions are done or nesting exceeds 6, ticks only wind things down.
        if (actionsDone >= actionsWanted || depth > 6) {
            drain();
            return;
        }
        // Now and then a long calm phase (about a hundred moves) between storms.
        ++turns;
        // Every 3000th turn there is a 3-in-10 chance of calm, which lasts 20000 turns: calm begun
        // at turn 6000 ends at turn 26000.
        if (calm && turns >= calmUntil) {
            calm = false;
        } else if (!calm && turns % 3000 == 0 && roll(10) < 3) {
            calm = true;
            calmUntil = turns + 20000;
        }
        // Seven turns in eight do nothing. A calm turn only answers a box and is not counted in
        // actionsDone.
        if (roll(8) != 0) {
            return; // leave most turns alone, so that moves and replays also run on
        }
        if (calm) {
            answerABox();
            return;
        }
        ++actionsDone;
        act();
    }
};

// Guards against crashes, hangs and corrupt state under any sequence of player actions.
TEST_P(MonkeyTest, RandomActionsKeepTheGameConsistent) {
    const std::uint64_t seed = GetParam();
    actionsWanted = actionsFromEnvironment();
    std::printf("monkey seed %llu (re-run with QUORVANE_MONKEY_SEED=%llu), %d actions\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed),
                actionsWanted);
    // Flushed at once, so the seed is on record even if the run crashes.
    std::fflush(stdout);
    rng.seed(seed);

    // Each turn arms the next before it acts: a timer never fires again while its own callback
    // runs, so a single repeating timer could not act inside the waits its action starts.
    QObject context;
    bool running = true;
    // The lambda reaches itself through the captured turn; running ends the chain once the wait
    // returns, and the context object owns every pending shot.
    std::function<void()> turn = [&] {
        if (!running) {
            return;
        }
        QTimer::singleShot(0, &context, turn);
        // Trimming by 32 once past 64 bounds memory while keeping more than the 12 entries fail
        // prints.
        if (trail.size() > 64) {
            trail.erase(trail.begin(), trail.begin() + 32);
        }
        tick();
    };
    QTimer::singleShot(0, &context, turn);

    // Back at the top: nothing running, nothing open, nothing busy.
    const bool settled = uitest::waitFor(
        [this] {
            // Not settled while actions remain and nothing has failed; afterwards it needs no
            // action running, no box, no panel, no move and an idle replay. 600000 is the limit
            // passed to waitFor.
            if (actionsDone < actionsWanted && failure.empty()) {
                return false;
            }
            return depth == 0 && ui::openMessageBoxes().isEmpty() &&
                   window->replayHost().panel() == nullptr && !window->game().state.busy &&
                   !window->game().replayActive &&
                   window->driver().state() == replay::ReplayState::Idle;
        },
        600000);
    // Any shot still pending returns at once, ending the chain.
    running = false;
    std::printf("turns %d\n", turns);
    std::printf("resets %llu, most steps in a game %d, most tiles removed %d, victory checks %d\n",
                static_cast<unsigned long long>(window->game().generation), maxSteps, maxRemoved,
                victories);
    std::printf("undos seen %d, redos seen %d, shortcuts to the active main window %d\n", undosSeen,
                redosSeen, keysToActiveWindow);
    for (const auto& [kind, count] : kinds) {
        std::printf("  %s %d\n", kind.c_str(), count);
    }
    // The failure is reported before the settle assertion, whose failure stops the test, so the
    // invariant message still appears.
    EXPECT_TRUE(failure.empty()) << "seed " << seed << ": " << failure;
    ASSERT_TRUE(settled) << "seed " << seed << ": the program did not come back to rest";
    // A final check at rest, where no move is under way and every invariant applies.
    checkInvariants();
    EXPECT_TRUE(failure.empty()) << "seed " << seed << ": " << failure;
}

// One test instance per seed, named by its position in the list.
INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::ValuesIn(seedsFromEnvironment()));

} // namespace
