// Forgiving play in the real window: undo and redo by their keys and the menu, the warning the
// moment a move loses, the hint's mark, and the report's line on the help a game had.
#include "ui_fixture.h"

#include "replay/step_script.h"
#include "solver/solver.h"
#include "engine/null_view.h"
#include "support/recording_view.h"
#include "ui/step_box.h"
#include "ui/ui_texts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

using engine::TileRef;
using uitest::BoxAnswerer;
using uitest::waitFor;
using uitest::WindowTest;

const QString kLostAtOnce =
    QStringLiteral("此局已无法消完：方格 100 已被消去（撤销 1 步即可挽回，Ctrl+Z）");

class ForgivingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(waitFor([this] { return window->isActiveWindow(); }));
        // The searches these tests expect to finish take milliseconds in a normal build; a
        // sanitised build may need far more than the window's second.
        window->advisor().setBudget(solver::Budget{.time = std::chrono::seconds(60)});
        window->advisor().setWayBackTime(std::chrono::seconds(120));
        window->advisor().setWarningAtLowestPriority(false);
    }
    // A key as the desktop delivers it: to the window, and from there to the focus widget.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), k, modifiers);
        QCoreApplication::processEvents(); // the command runs queued
    }
    void undoKey() { key(Qt::Key_Z, Qt::ControlModifier); }
    // The main window active again after a box, as a player's click into it makes it.
    void activate() {
        window->activateWindow();
        ASSERT_TRUE(waitFor([this] { return window->isActiveWindow(); }));
    }
    QAction* action(const char* caption) { return window->commandMenu().action(caption); }
    const engine::Game& game() { return window->game(); }

    // The step box's text, played by the rules on a fresh board, gives this board and these
    // counters; every tile on the board has its widget in its cell, and no other tile has one.
    void expectLogReplaysToTheBoard() {
        engine::NullView view;
        testing_support::FakeClock clock;
        engine::Game shadow(view, clock);
        const std::string log = window->stepBox()->logText().toStdString();
        const std::string script = replay::toScriptLineEnds(log);
        for (const auto& line : replay::parseStepScript(script)) {
            ASSERT_TRUE(engine::applyMove(shadow.board, shadow.state, TileRef{line.first},
                                          TileRef{line.second}))
                << line.lineText;
        }
        EXPECT_EQ(solver::positionOf(shadow.board, shadow.state),
                  solver::positionOf(game().board, game().state));
        EXPECT_EQ(shadow.state.counters.steps, game().state.counters.steps);
        EXPECT_EQ(shadow.state.counters.eliminatingSteps, game().state.counters.eliminatingSteps);
        EXPECT_EQ(shadow.state.counters.tilesRemoved, game().state.counters.tilesRemoved);
        for (int n = 1; n <= engine::kTileCount; ++n) {
            const engine::Tile& t = game().board.tile(TileRef{n});
            if (!t.onBoard) {
                EXPECT_EQ(tile(n), nullptr) << n;
                continue;
            }
            ASSERT_NE(tile(n), nullptr) << n;
            EXPECT_EQ(tile(n)->pos(), QPoint(t.column, t.row) * 50) << n;
            EXPECT_EQ(tile(n)->isEnabled(), t.enabled) << n;
        }
    }
};

// Guards undo and redo through every key, with the focus in the step box and on the board: the
// removed tile comes back in its cell (tile 100 too, enabled), the log loses and regains the
// line, and a new move after undo ends what redo would play.
TEST_F(ForgivingTest, UndoAndRedoByTheirKeysWhereverTheFocusIs) {
    click(1);
    click(91);
    click(10);
    click(90); // removes tile 100
    ASSERT_EQ(tile(100), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), window->stepBox());

    undoKey();
    ASSERT_EQ(game().state.counters.steps, 1);
    ASSERT_NE(tile(100), nullptr);
    EXPECT_TRUE(tile(100)->isEnabled());
    EXPECT_EQ(window->stepBox()->logText(), QStringLiteral("01,91\r\n"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("已撤销第 2 步：10,90"));
    expectLogReplaysToTheBoard();

    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->board().boardFocus());
    undoKey();
    ASSERT_EQ(game().state.counters.steps, 0);
    EXPECT_NE(tile(92), nullptr);
    EXPECT_EQ(window->stepBox()->logText(), QString());
    expectLogReplaysToTheBoard();
    undoKey(); // the game's first move is as far back as undo goes
    EXPECT_EQ(game().state.counters.steps, 0);
    EXPECT_NE(game().state.startTime, 0); // the clock runs on

    key(Qt::Key_Y, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(game().state.counters.steps, 2);
    EXPECT_EQ(tile(100), nullptr);
    EXPECT_EQ(window->stepBox()->logText(), QStringLiteral("01,91\r\n10,90\r\n"));
    expectLogReplaysToTheBoard();

    undoKey();
    click(2);
    click(12); // a new move
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(game().state.counters.steps, 2);
    EXPECT_EQ(window->stepBox()->logText(), QStringLiteral("01,91\r\n02,12\r\n"));
    expectLogReplaysToTheBoard();
    EXPECT_EQ(game().help.undos, 3);
}

// Guards the moments undo must do nothing: in the middle of a move's animations, while the
// settlement report is open, during a replay, and before the first move; the menu shows the
// two commands disabled then.
TEST_F(ForgivingTest, UndoAndRedoAreRefusedDuringAMoveAReportAndAReplay) {
    const auto menuStates = [this] {
        window->commandMenu().updateEnabledStates();
        return std::pair(action(ui::texts::kMenuUndo)->isEnabled(),
                         action(ui::texts::kMenuRedo)->isEnabled());
    };
    EXPECT_EQ(menuStates(), std::pair(false, false));
    undoKey();
    EXPECT_TRUE(titles.isEmpty());

    // During a move: the keys arrive inside the glide's waits.
    bool pressed = false;
    QObject::connect(window.get(), &QWidget::windowTitleChanged, window.get(), [&] {
        if (!pressed && game().state.busy) {
            pressed = true;
            EXPECT_EQ(menuStates(), std::pair(false, false));
            undoKey();
            key(Qt::Key_Y, Qt::ControlModifier);
        }
    });
    click(1);
    click(91);
    click(2);
    click(12);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(game().state.counters.steps, 2);
    EXPECT_EQ(menuStates(), std::pair(true, false));

    // During the settlement report: nothing is taken back from the game being reported.
    BoxAnswerer answerer;
    int stepsDuringReport = -1;
    answerer.onBox = [&](const QString&) {
        EXPECT_EQ(menuStates(), std::pair(false, false));
        undoKey();
        stepsDuringReport = game().state.counters.steps;
    };
    action(ui::texts::kMenuSettle)->trigger();
    ASSERT_TRUE(waitFor([&] { return !answerer.texts.isEmpty() && !game().state.busy; }));
    EXPECT_EQ(stepsDuringReport, 2);
    EXPECT_EQ(menuStates(), std::pair(false, false)); // a new board has no past

    // During a replay of the player's own steps: the keys arrive between its moves.
    activate();
    click(1);
    click(91);
    int stepsInReplay = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (game().replayActive && stepsInReplay < 0 && !game().state.busy &&
            game().state.counters.steps > 0) {
            stepsInReplay = game().state.counters.steps;
            EXPECT_EQ(menuStates(), std::pair(false, false));
            undoKey();
            EXPECT_EQ(game().state.counters.steps, stepsInReplay);
        }
    });
    watch.start(0);
    QGuiApplication::clipboard()->setText(QStringLiteral("1,91\r\n2,12\r\n3,13\r\n"));
    QTest::keyClick(window->stepBox(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !game().replayActive && answerer.texts.size() == 2; }));
    EXPECT_GT(stepsInReplay, 0);
}

// Guards a held key: fifty undos in a burst, some arriving inside the glide of the one before,
// never take back more than the game's moves, never leave a tile off its cell, and the log
// always replays to the board.
TEST_F(ForgivingTest, ABurstOfFiftyUndosLeavesTheBoardAndTheLogAgreeing) {
    for (const auto& [a, b] : {std::pair(1, 91), {2, 12}, {3, 13}, {5, 15}, {7, 17}}) {
        click(a);
        click(b);
    }
    const int moves = game().state.counters.steps;
    ASSERT_EQ(moves, 5);
    for (int i = 0; i < 50; ++i) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    }
    ASSERT_TRUE(waitFor([&] { return !game().state.busy; }));
    expectLogReplaysToTheBoard();
    for (int i = 0; i < 50; ++i) {
        undoKey();
        ASSERT_FALSE(game().state.busy); // a glide is over when its command returns
    }
    EXPECT_EQ(game().state.counters.steps, 0);
    EXPECT_EQ(game().history.undone.size(), 5u);
    expectLogReplaysToTheBoard();
}

// Guards the warning: a move that loses is told in the title once the move's own text has
// been shown, in the hint's words with the way back; undo takes it back; the menu's check item
// silences it.
TEST_F(ForgivingTest, AMoveThatLosesIsToldAtOnceWithTheWayBack) {
    ASSERT_TRUE(action(ui::texts::kMenuWarnLost)->isChecked());
    click(10);
    click(90);
    ASSERT_TRUE(waitFor([&] { return window->windowTitle() == kLostAtOnce; }))
        << window->windowTitle().toStdString() << titles.join("|").toStdString();
    // The move's own text, then the loss at once in the plain words, then the way back.
    const auto own = titles.indexOf(QStringLiteral("10 + 90 = 100"));
    const auto plain = titles.indexOf(QStringLiteral("此局已无法消完：方格 100 已被消去"));
    ASSERT_GE(own, 0);
    EXPECT_LT(own, plain);
    EXPECT_LT(plain, titles.indexOf(kLostAtOnce));

    undoKey();
    EXPECT_NE(tile(100), nullptr);
    click(1);
    click(91); // winnable: nothing said
    EXPECT_FALSE(waitFor([&] { return window->windowTitle().startsWith("此局"); }, 1500));

    action(ui::texts::kMenuWarnLost)->trigger();
    QCoreApplication::processEvents();
    ASSERT_FALSE(action(ui::texts::kMenuWarnLost)->isChecked());
    titles.clear();
    click(10);
    click(90);
    EXPECT_FALSE(waitFor([&] { return window->windowTitle().startsWith("此局"); }, 1500));
    EXPECT_FALSE(titles.contains(kLostAtOnce));
}

// Guards the warning's end: a pick right after the move, a new game and the program's end, each
// while the search or its delayed title is pending, leave no warning behind and no crash.
TEST_F(ForgivingTest, TheWarningIsDroppedByAPickANewGameAndTheProgramsEnd) {
    click(10);
    click(90);
    click(5); // the player moves on at once: the warning is not theirs to read any more
    EXPECT_FALSE(waitFor([&] { return window->windowTitle().startsWith("此局"); }, 1500));

    click(5, Qt::RightButton);
    undoKey();
    click(10);
    click(90);
    engine::newGame(window->game()); // as the menu's new game does once confirmed
    EXPECT_FALSE(waitFor([&] { return window->windowTitle().startsWith("此局"); }, 1500));

    // The program ends right after the losing move, its search still running.
    QTimer::singleShot(0, [&] {
        click(10);
        click(90);
        window->exitProgram();
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window->windowTitle().startsWith("此局"));
}

// Guards the hint's mark: the two tiles stay marked after the blink, the mark leaves the
// Selected and Hover looks visible outside its corner, and it goes with the next pick or undo.
TEST_F(ForgivingTest, TheHintsTilesStayMarkedUntilTheNextPickOrUndo) {
    const QRegularExpression hint(QStringLiteral("^提示：(\\d+),(\\d+)$"));
    const auto askHint = [&] {
        key(Qt::Key_H);
        EXPECT_TRUE(waitFor([&] { return hint.match(window->windowTitle()).hasMatch(); }, 90000))
            << window->windowTitle().toStdString();
        const auto m = hint.match(window->windowTitle());
        return std::pair(m.captured(1).toInt(), m.captured(2).toInt());
    };
    const auto [a, b] = askHint();
    ASSERT_NE(tile(a), nullptr);
    EXPECT_TRUE(tile(a)->hintMarked());
    EXPECT_TRUE(tile(b)->hintMarked());

    // Selected and hovered, the tile looks as it would unmarked, but for the mark's corner.
    tile(a)->setLook(engine::TileLook::Selected);
    tile(a)->setLook(engine::TileLook::Hover);
    const QImage marked = tile(a)->grab().toImage();
    tile(a)->setHintMarked(false);
    const QImage plain = tile(a)->grab().toImage();
    tile(a)->setHintMarked(true);
    tile(a)->setLook(engine::TileLook::Normal);
    int differing = 0, differingOutsideCorner = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (marked.pixel(x, y) != plain.pixel(x, y)) {
                ++differing;
                // The corner triangle, its legs a third of the tile, inside the border.
                differingOutsideCorner += x + y > plain.width() / 3 + 8 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(differing, 0);
    EXPECT_EQ(differingOutsideCorner, 0);

    click(a); // the next pick
    EXPECT_FALSE(tile(a)->hintMarked());
    EXPECT_FALSE(tile(b)->hintMarked());
    click(b);
    ASSERT_EQ(game().state.counters.steps, 1);
    const auto [c, d] = askHint();
    undoKey();
    EXPECT_FALSE(tile(c) != nullptr && tile(c)->hintMarked());
    EXPECT_FALSE(tile(d) != nullptr && tile(d)->hintMarked());
}

// Guards the report: a game in which the player had help says so in one more line; the same
// game without help reports exactly as before.
TEST_F(ForgivingTest, TheReportCountsTheHelpAGameHad) {
    BoxAnswerer answerer;
    click(1);
    click(91);
    action(ui::texts::kMenuSettle)->trigger();
    ASSERT_TRUE(waitFor([&] { return answerer.texts.size() == 1 && !game().state.busy; }));
    EXPECT_FALSE(answerer.texts[0].contains(QStringLiteral("帮助")));
    activate();

    click(1);
    click(91);
    undoKey();
    key(Qt::Key_Y, Qt::ControlModifier);
    undoKey();
    key(Qt::Key_H);
    ASSERT_TRUE(
        waitFor([&] { return window->windowTitle().startsWith(QStringLiteral("提示")); }, 90000));
    action(ui::texts::kMenuSettle)->trigger();
    ASSERT_TRUE(waitFor([&] { return answerer.texts.size() == 2 && !game().state.busy; }));
    EXPECT_TRUE(answerer.texts[1].endsWith(
        QStringLiteral("\n\n本局得到的帮助：撤销 2 次，提示 1 次，演示余下走法 0 步。")))
        << answerer.texts[1].toStdString();
}

} // namespace
