// The pop-up menu and its commands, the tray handler, the replay panel, and commands that
// arrive in the middle of a move or a replay.
#include "ui_fixture.h"

#include "replay/solutions.h"
#include "ui/replay_panel.h"
#include "ui/step_box.h"
#include "ui/ui_texts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <map>

namespace {

using uitest::BoxAnswerer;
using uitest::WindowTest;

// Runs the queued command of an action, as choosing it from the menu does.
void choose(QAction* action) {
    // A failed ASSERT here returns only from choose, not from the calling test, so the test's
    // later checks still run and report their own failures.
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    // The events are processed right after the trigger so that any work the action posts to the
    // event loop has run before the caller checks its results.
    action->trigger();
    QCoreApplication::processEvents();
}

// Guards the menu's exact shape and initial states.
TEST_F(WindowTest, TheMenuHasItsCaptionsOrderAndInitialStates) {
    struct Row {
        QString caption; // "-" for a separator, ">" prefix for a sub-menu item
        bool enabled;
    };
    // The expected rows come in three parts: the top-level items up to the solutions sub-menu; one
    // ">" row per entry of replay::kSolutions; then the sub-menu's own separator and last item,
    // followed by the remaining top-level items. This matches the walk below, which lists a
    // sub-menu's actions right after the action that owns it.
    std::vector<Row> expected = {{"新游戏", true},  {"终止清算", false}, {"-", true},
                                 {"规则...", true}, {"关于...", true},   {"发布页(更新)...", true},
                                 {"-", true},       {"安静模式", true},  {"保持最前", true},
                                 {"-", true},       {"成功走法", true}};
    // The caption is converted with its explicit size, so it does not need a terminating null.
    for (const replay::Solution& s : replay::kSolutions) {
        expected.push_back(
            {">" + QString::fromUtf8(s.caption.data(), qsizetype(s.caption.size())), true});
    }
    for (const Row& r : std::vector<Row>{{">-", true},
                                         {">演示我的步骤...", true},
                                         {"提示", true},
                                         {"演示余下走法", true},
                                         {"撤销", false},
                                         {"重做", false},
                                         {"无法消完时提醒", true},
                                         {"成绩...", true},
                                         {"-", true},
                                         {"退出", true},
                                         {"-", true},
                                         {"取消此菜单", true}}) {
        expected.push_back(r);
    }
    std::vector<Row> actual;
    // Separators have empty text, so they are written as "-". This lets the walk compare them by
    // position like any other row.
    const auto describe = [](QAction* a, const QString& prefix) {
        return Row{prefix + (a->isSeparator() ? QStringLiteral("-") : a->text()), a->isEnabled()};
    };
    QMenu* menu = window->commandMenu().menu();
    EXPECT_EQ(menu->title(), QStringLiteral("文件"));
    // The walk goes down only one level of sub-menu. The check-mark and shortcut expectations
    // below run for top-level actions only, not for sub-menu entries.
    for (QAction* a : menu->actions()) {
        actual.push_back(describe(a, {}));
        if (a->menu() != nullptr) {
            for (QAction* sub : a->menu()->actions()) {
                actual.push_back(describe(sub, QStringLiteral(">")));
            }
        }
        // Only the commands beyond the original menu have a check mark at start or shortcuts.
        const bool warn = a->text() == QStringLiteral("无法消完时提醒");
        EXPECT_EQ(a->isChecked(), warn) << a->text().toStdString();
        const std::map<QString, QString> shortcuts = {
            {QStringLiteral("提示"), QStringLiteral("H")},
            {QStringLiteral("撤销"), QStringLiteral("Ctrl+Z")},
            {QStringLiteral("重做"), QStringLiteral("Ctrl+Shift+Z; Ctrl+Y")}};
        const auto known = shortcuts.find(a->text());
        // listToString joins several shortcuts with "; ". That is why Redo's two shortcuts read
        // "Ctrl+Shift+Z; Ctrl+Y" and an action with none gives an empty string.
        const QString keys = QKeySequence::listToString(a->shortcuts());
        EXPECT_EQ(keys, known == shortcuts.end() ? QString() : known->second)
            << a->text().toStdString();
    }
    // The size is asserted before the index loop so that a shorter actual list cannot be read past
    // its end.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].caption, expected[i].caption) << i;
        EXPECT_EQ(actual[i].enabled, expected[i].enabled) << expected[i].caption.toStdString();
    }
    // Both items must toggle, because the quiet-mode and keep-on-top tests read their checked
    // state after each choice.
    EXPECT_TRUE(window->commandMenu().action(ui::texts::kMenuQuiet)->isCheckable());
    EXPECT_TRUE(window->commandMenu().action(ui::texts::kMenuKeepOnTop)->isCheckable());
}

TEST_F(WindowTest, SettleIsEnabledExactlyWhileTheClockRuns) {
    QAction* settle = window->commandMenu().action(ui::texts::kMenuSettle);
    EXPECT_FALSE(settle->isEnabled());
    // The first pick alone starts the clock and enables the item; before any pick it stays
    // disabled.
    click(7);
    EXPECT_TRUE(settle->isEnabled());
    click(7 + 10); // 07 + 17 = 24
    BoxAnswerer answerer;
    choose(settle);
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].startsWith(QStringLiteral(
        "总共走了 1 步，其中消掉方格的有 1 步，您总共消去了 1 个方格，台面还有 99 个方格。")));
    // After settling, the item is disabled again. findByTag(1, 100) again returns 100 tiles, even
    // though the report counted 99 left.
    EXPECT_FALSE(settle->isEnabled());
    EXPECT_EQ(window->board().findByTag(1, 100).size(), 100);
}

// The move 1 with 91 removes tile 92, so tile(92) being null after the cancelled box shows the old
// game was kept.
TEST_F(WindowTest, NewGameAsksFirstAndCancelKeepsTheGame) {
    click(1);
    click(91);
    {
        // Each answerer lives in its own block, so its life ends before the next command opens its
        // box.
        BoxAnswerer cancel([](const QString&) { return QStringLiteral("Cancel"); });
        choose(window->commandMenu().action(ui::texts::kMenuNewGame));
        ASSERT_EQ(cancel.texts.size(), 1);
        EXPECT_TRUE(cancel.texts[0].startsWith(QStringLiteral("您确定要开始新游戏吗？")));
    }
    EXPECT_EQ(tile(92), nullptr);
    EXPECT_EQ(window->game().state.counters.steps, 1);
    {
        // The default-policy answerer lets the new game go ahead: tile 92 returns and the step
        // count drops to 0.
        BoxAnswerer ok;
        choose(window->commandMenu().action(ui::texts::kMenuNewGame));
        ASSERT_EQ(ok.texts.size(), 1);
    }
    EXPECT_NE(tile(92), nullptr);
    EXPECT_EQ(window->game().state.counters.steps, 0);
}

// Each command gets a fresh answerer, so the single recorded box must belong to that command. The
// listed parts are substrings, not whole texts.
TEST_F(WindowTest, TheInformationCommandsShowTheirBoxes) {
    struct Case {
        const char* item;
        QStringList contains;
    };
    for (const Case& c :
         {Case{ui::texts::kMenuRules, {"以纵横的方式", "力捧全球冠军之杯！"}},
          Case{ui::texts::kMenuAbout, {"Talbrisk·Quorvane", "v2.1", "http://www.talbrisk.example"}},
          Case{ui::texts::kMenuMySteps, {"1,91\n91,11", "Ctrl + B"}}}) {
        BoxAnswerer answerer;
        choose(window->commandMenu().action(c.item));
        ASSERT_EQ(answerer.texts.size(), 1) << c.item;
        for (const QString& part : c.contains) {
            EXPECT_TRUE(answerer.texts[0].contains(part)) << c.item << ": " << part.toStdString();
        }
    }
}

// QDesktopServices finds the handler's slot by name, so the slot must be declared under Q_OBJECT;
// this is why the .moc file is included at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

TEST_F(WindowTest, TheReleasePageGoesToTheDesktopsUrlHandler) {
    UrlCatcher catcher;
    // The http handler catches the URL instead of opening a browser. It is removed before the
    // asserts, so a failed assert cannot leave it installed for later tests.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    choose(window->commandMenu().action(ui::texts::kMenuReleasePage));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("http://www.talbrisk.example/info.asp?id=108")));
}

// The first choice checks quiet mode. A pick, a hover and a right-click deselect must then add no
// cues to the fixture's record, and after unchecking, a single click adds exactly one Click cue.
TEST_F(WindowTest, QuietModeSilencesTheCuesUntilUnchecked) {
    choose(window->commandMenu().action(ui::texts::kMenuQuiet));
    EXPECT_TRUE(window->commandMenu().quietMode());
    click(5);
    hover(6);
    click(5, Qt::RightButton); // deselects
    EXPECT_TRUE(cues.empty());
    choose(window->commandMenu().action(ui::texts::kMenuQuiet));
    click(5);
    EXPECT_EQ(cues, std::vector<engine::SoundCue>{engine::SoundCue::Click});
}

// Changing a top-level widget's window flags in Qt hides it. The visibility checks after each
// toggle guard that the window is shown again.
TEST_F(WindowTest, KeepOnTopTwiceLeavesTheWindowAsItWas) {
    QAction* onTop = window->commandMenu().action(ui::texts::kMenuKeepOnTop);
    choose(onTop);
    EXPECT_TRUE(onTop->isChecked());
    EXPECT_TRUE(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->isVisible());
    choose(onTop);
    EXPECT_FALSE(window->keepOnTop());
    EXPECT_FALSE(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->isVisible());
}

// With tile 1 picked, the cancel item must open no box and leave the pick in place.
TEST_F(WindowTest, CancelThisMenuChangesNothing) {
    click(1);
    BoxAnswerer answerer;
    choose(window->commandMenu().action(ui::texts::kMenuCancel));
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_EQ(window->game().state.firstPick, engine::TileRef{1});
}

// A right-click on an unpicked tile opens the menu. On the picked tile it deselects instead. While
// busy is set, tiles ignore right-clicks but the bare background still opens the menu.
TEST_F(WindowTest, RightClicksOpenTheMenuFromTheBackgroundAndFromTiles) {
    QMenu* menu = window->commandMenu().menu();
    click(12, Qt::RightButton);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    click(12); // picked: a right click on it deselects instead
    click(12, Qt::RightButton);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(window->game().state.firstPick.has_value());
    window->game().state.busy = true; // while a move is resolved: tiles no, background yes
    click(13, Qt::RightButton);
    EXPECT_FALSE(menu->isVisible());
    tile(13)->hide(); // leaves a cell of bare background
    QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, QPoint(125, 25));
    EXPECT_TRUE(menu->isVisible());
    // busy is cleared again so the window is not left stuck for teardown.
    window->game().state.busy = false;
    menu->hide();
}

// Guards the mapping of Qt's tray reasons onto the handler's codes for both tray protocols.
TEST_F(WindowTest, TrayClicksHideAndShowAndADoubleClickLeavesTheWindowAsItWas) {
    QSystemTrayIcon* tray = window->tray().icon();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Talbrisk·Quorvane - 数字角力游戏"));
    EXPECT_FALSE(tray->icon().isNull());
    using R = QSystemTrayIcon::ActivationReason;
    struct Case {
        std::vector<R> reasons;
        bool visibleAfter;
    };
    // The cases run in turn on the same window, so each one starts from the last one's result. The
    // first Trigger hides the window and the second shows it. Trigger plus DoubleClick and Trigger
    // plus Trigger each end visible, and MiddleClick leaves it as it was.
    for (const Case& c : {Case{{R::Trigger}, false}, Case{{R::Trigger}, true},
                          Case{{R::Trigger, R::DoubleClick}, true}, // XEmbed
                          Case{{R::Trigger, R::Trigger}, true},     // StatusNotifierItem
                          Case{{R::MiddleClick}, true}}) {
        for (const R r : c.reasons) {
            emit tray->activated(r);
        }
        EXPECT_EQ(window->isVisible(), c.visibleAfter) << c.reasons.size();
    }
    // The Context reason must pop up the command menu; the menu is hidden afterwards so it does
    // not stay open.
    emit tray->activated(R::Context);
    EXPECT_TRUE(window->commandMenu().menu()->isVisible());
    window->commandMenu().menu()->hide();
}

// ---- The replay panel ----

TEST_F(WindowTest, ThePanelStandsBelowTheWindowWithItsThreeButtons) {
    // The panel is opened without any replay, so the layout can be checked on its own.
    window->replayHost().openPanel();
    ui::ReplayPanel* panel = window->replayHost().panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->frameGeometry().topLeft(), ui::panelTopLeft(window->frameGeometry(), 343));
    EXPECT_EQ(panel->parentWidget(), window.get());
    EXPECT_TRUE(panel->windowFlags() & Qt::Tool);
    EXPECT_FALSE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(panel->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(panel->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(panel->windowTitle().isEmpty());
    struct Button {
        QPushButton* button;
        const char* name;
        const char* caption;
        QRect place;
    };
    // The buttons sit 8 pixels apart: 8 + 96 + 8 gives the pause button's 112, and 112 + 96 + 8
    // gives the exit button's 216.
    for (const Button& b :
         {Button{panel->stopButton(), "按钮终止演示", "终止演示", {8, 8, 96, 24}},
          Button{panel->pauseButton(), "按钮暂停演示", "暂停演示", {112, 8, 96, 24}},
          Button{panel->exitButton(), "按钮退出程序", "退出程序", {216, 8, 112, 24}}}) {
        EXPECT_EQ(b.button->objectName(), QString::fromUtf8(b.name));
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->geometry(), b.place) << b.name;
    }
    // The caption records the pause and decides what the next click does.
    panel->pauseButton()->click();
    EXPECT_EQ(panel->pauseButton()->text(), QStringLiteral("继续演示"));
    EXPECT_EQ(window->driver().state(), replay::ReplayState::Paused);
    panel->pauseButton()->click();
    EXPECT_EQ(panel->pauseButton()->text(), QStringLiteral("暂停演示"));
    EXPECT_EQ(window->driver().state(), replay::ReplayState::Running);
    panel->stopButton()->click();
    EXPECT_EQ(window->driver().state(), replay::ReplayState::Idle);
    // The player cannot close it.
    panel->close();
    EXPECT_TRUE(panel->isVisible());
    window->replayHost().closePanel();
    EXPECT_EQ(window->replayHost().panel(), nullptr);
}

// A pause pressed during a move holds the replay after it; Stop then ends it at once, and the
// next replay gets a fresh panel.
TEST_F(WindowTest, AReplayStoppedWhilePausedLeavesAFreshPanelForTheNext) {
    // keyClick returns only once the whole replay is over, because the replay waits between steps
    // inside the call. The title handler and its timer therefore fire during that call.
    BoxAnswerer answerer;
    // A QPointer turns null if the panel is deleted, so the timer can tell whether the paused
    // panel still existed 50 ms later.
    QPointer<ui::ReplayPanel> firstPanel;
    bool pausedHeld = false;
    QObject::connect(window.get(), &QWidget::windowTitleChanged, [&](const QString& t) {
        if (t == QStringLiteral("01 + 91 = 92") && window->replayHost().panel() != nullptr) {
            firstPanel = window->replayHost().panel();
            firstPanel->pauseButton()->click();
            // After 50 ms the step count must still be 1, which shows the pause held the second
            // line back. Stop is then pressed on the same panel.
            QTimer::singleShot(50, [&] {
                pausedHeld = window->game().state.counters.steps == 1 && firstPanel != nullptr;
                firstPanel->stopButton()->click();
            });
        }
    });
    QGuiApplication::clipboard()->setText(QStringLiteral("1,91\n91,11\n"));
    QTest::keyClick(window->stepBox(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(pausedHeld);
    EXPECT_EQ(window->replayHost().panel(), nullptr);
    ASSERT_EQ(answerer.texts.size(), 1); // the report of the stopped replay's one move
    EXPECT_TRUE(answerer.texts[0].startsWith(QStringLiteral("总共走了 1 步")));

    // The first handler is disconnected so it cannot pause or stop the second replay. The new
    // handler records the pause caption at each title change, and it must read the fresh 暂停演示
    // rather than the paused 继续演示.
    QString caption;
    QGuiApplication::clipboard()->setText(QStringLiteral("1,2"));
    QObject::disconnect(window.get(), &QWidget::windowTitleChanged, nullptr, nullptr);
    QObject::connect(window.get(), &QWidget::windowTitleChanged, [&] {
        if (window->replayHost().panel() != nullptr) {
            caption = window->replayHost().panel()->pauseButton()->text();
        }
    });
    QTest::keyClick(window->stepBox(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(caption, QStringLiteral("暂停演示"));
}

TEST_F(WindowTest, CtrlBWithAnOutOfRangeLineAnsweredNoMakesNoMove) {
    BoxAnswerer no([](const QString&) { return QStringLiteral("No"); });
    QGuiApplication::clipboard()->setText(QStringLiteral("0,5\n1,91\n"));
    QTest::keyClick(window->stepBox(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(no.texts.size(), 1);
    EXPECT_EQ(no.texts[0], QStringLiteral("第 1 步出错(数字超出范围，最小值 1；最大值 100)：0,5\n\n"
                                          "请问是否继续自动演示？(继续则忽略此步)"));
    EXPECT_EQ(window->game().state.counters.steps, 0);
    EXPECT_FALSE(window->game().replayActive);
    EXPECT_EQ(window->replayHost().panel(), nullptr);
}

// The solution is triggered once, from inside the first replay. It must produce only the refusal
// box, while the first replay plays on to its own two-move report.
TEST_F(WindowTest, ASecondReplayIsRefusedWhileOneRuns) {
    BoxAnswerer answerer;
    bool asked = false;
    QObject::connect(window.get(), &QWidget::windowTitleChanged, [&](const QString& t) {
        if (!asked && t == QStringLiteral("01 + 91 = 92")) {
            asked = true;
            window->commandMenu()
                .solutionAction(0)
                ->trigger(); // runs inside the replay's next wait
        }
    });
    QGuiApplication::clipboard()->setText(QStringLiteral("1,91\n91,11"));
    QTest::keyClick(window->stepBox(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(answerer.texts.size(), 2);
    EXPECT_EQ(answerer.texts[0],
              QStringLiteral("当前正在演示中，请先终止当前演示再开始新的演示！"));
    EXPECT_TRUE(answerer.texts[1].startsWith(QStringLiteral("总共走了 2 步"))); // carried on
}

// ---- Commands in the middle of a move ----

// Guards against a move that goes on animating tiles of the board that replaced its own.
TEST_F(WindowTest, ANewGameChosenDuringAMoveLeavesTheFreshBoardAlone) {
    BoxAnswerer ok;
    QPointer<ui::TileWidget> oldOne = tile(1);
    bool chosen = false;
    // The filter fires on tile 1's first Move event, which is the start of its glide. onMove is
    // set to null before the call, because a moved-from std::function is left in an unspecified
    // state and further Move events must not trigger again.
    class Trigger : public QObject {
    public:
        std::function<void()> onMove;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Move && onMove) {
                auto f = std::move(onMove);
                onMove = nullptr;
                f();
            }
            return false;
        }
    } trigger;
    trigger.onMove = [&] {
        chosen = true;
        window->commandMenu()
            .action(ui::texts::kMenuNewGame)
            ->trigger(); // handled in the glide's next wait
    };
    tile(1)->installEventFilter(&trigger);
    click(1);
    click(91);
    EXPECT_TRUE(chosen);
    ASSERT_EQ(ok.texts.size(), 1);
    // Deferred deletions are flushed so that the QPointer can show the old tile 1 was destroyed
    // and not reused.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldOne.isNull());
    // Each tile must be back in its home cell: for 91, (90 % 10) * 50 = 0 and 90 / 10 * 50 = 450,
    // giving (0, 450).
    for (const int n : {1, 91, 92}) {
        ASSERT_NE(tile(n), nullptr) << n;
        EXPECT_EQ(tile(n)->pos(), QPoint((n - 1) % 10 * 50, (n - 1) / 10 * 50)) << n;
        EXPECT_EQ(tile(n)->colours()[0], ui::kYellow) << n;
    }
    EXPECT_EQ(window->game().state.counters.steps, 0);
    EXPECT_FALSE(window->game().state.busy);
    // The title returns to the default, not the sum the interrupted move had shown.
    EXPECT_EQ(window->windowTitle(), QString::fromStdString(ui::texts::defaultTitle()));
    click(5); // the fresh board plays
    EXPECT_EQ(window->game().state.firstPick, engine::TileRef{5});
}

// Ctrl+B during a move of the player's: the replay abandons that move and plays on a fresh
// board; the move does not resume afterwards.
TEST_F(WindowTest, CtrlBDuringAMoveReplaysOnAFreshBoard) {
    BoxAnswerer answerer;
    bool pressed = false;
    // The key press is posted with a zero timer, so it runs from the event loop during the move's
    // wait rather than inside the title signal.
    QObject::connect(window.get(), &QWidget::windowTitleChanged, [&](const QString& t) {
        if (!pressed && t == QStringLiteral("01 + 91 = 92")) {
            pressed = true;
            QGuiApplication::clipboard()->setText(QStringLiteral("1,2"));
            QTimer::singleShot(
                0, [&] { QTest::keyClick(window->stepBox(), Qt::Key_B, Qt::ControlModifier); });
        }
    });
    click(1);
    click(91);
    EXPECT_TRUE(pressed);
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(
        answerer.texts[0].startsWith(QStringLiteral("总共走了 1 步，其中消掉方格的有 1 步")))
        << answerer.texts[0].toStdString();
    // The report counts one move: the replay's 1,2 and not the abandoned 1 with 91. The board
    // afterwards holds all 100 tiles in their home cells.
    EXPECT_EQ(window->board().findByTag(1, 100).size(), 100);
    EXPECT_EQ(tile(1)->pos(), QPoint(0, 0));
    EXPECT_EQ(tile(91)->pos(), QPoint(0, 450));
    // The log holds only the replay's line, written as two-digit numbers with a CRLF ending.
    EXPECT_EQ(window->stepBox()->logText(), QStringLiteral("01,02\r\n"));
    EXPECT_FALSE(window->game().state.busy);
    EXPECT_FALSE(window->game().replayActive);
}

// "退出程序" while a replay is paused: the replay and the program end, nothing waits on.
TEST_F(WindowTest, ExitFromThePausedPanelEndsTheReplayAndTheProgram) {
    BoxAnswerer answerer;
    QObject::connect(window.get(), &QWidget::windowTitleChanged, [&](const QString& t) {
        if (t == QStringLiteral("01 + 91 = 92") && window->replayHost().panel() != nullptr) {
            window->replayHost().panel()->pauseButton()->click();
            // This ASSERT returns only from the timer lambda. If the state is not Paused, the exit
            // button is not clicked.
            QTimer::singleShot(20, [&] {
                ASSERT_EQ(window->driver().state(), replay::ReplayState::Paused);
                window->replayHost().panel()->exitButton()->click();
            });
        }
    });
    QGuiApplication::clipboard()->setText(QStringLiteral("1,91\n91,11\n91,12"));
    // The Ctrl+B is posted so that it runs inside QApplication::exec, whose loop the exit button
    // must be able to end.
    QTimer::singleShot(0,
                       [&] { QTest::keyClick(window->stepBox(), Qt::Key_B, Qt::ControlModifier); });
    const int code = QApplication::exec(); // returns once the program has been ended
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(window->programEnding());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->game().replayActive);
    // Only the first line was played: the pause held the second, and the exit ended the replay
    // before it.
    EXPECT_EQ(window->game().state.counters.steps, 1); // no further line was played
    EXPECT_TRUE(answerer.texts.isEmpty());             // no report box on the way out
}

// Choosing Exit when the first move's sum appears must end exec with code 0 while that move is
// still in progress.
TEST_F(WindowTest, ExitFromTheMenuEndsTheProgramInTheMiddleOfAMove) {
    QObject::connect(window.get(), &QWidget::windowTitleChanged, [&](const QString& t) {
        if (t == QStringLiteral("01 + 91 = 92")) {
            window->commandMenu().action(ui::texts::kMenuExit)->trigger();
        }
    });
    QTimer::singleShot(0, [&] {
        click(1);
        click(91);
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
    // Tile 92 is still there because the exit cut the move short before anything was removed.
    EXPECT_NE(tile(92), nullptr); // the flash was cut short and removed nothing
}

} // namespace

#include "menu_test.moc"
