// The hint and "finish the game" in the real window, with the solver on its worker thread.
#include "ui_fixture.h"

#include "replay/solutions.h"
#include "ui/step_box.h"
#include "ui/ui_texts.h"

#include <QAction>
#include <QRegularExpression>
#include <QTimer>

#include <set>
#include <tuple>

namespace {

using uitest::BoxAnswerer;
using uitest::waitFor;
using uitest::WindowTest;

const QString kSearching = QStringLiteral("正在寻找走法……");

// The searches these tests expect to succeed take milliseconds in a normal build; a sanitised
// build may need far more than the window's second.
void allowSlowSearches(ui::MainWindow& w) {
    w.advisor().setBudget(solver::Budget{.time = std::chrono::seconds(60)});
    w.advisor().setWayBackTime(std::chrono::seconds(120));
}

void choose(QAction* action) {
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    QCoreApplication::processEvents();
}

QAction* hintAction(ui::MainWindow& w) {
    return w.commandMenu().action(ui::texts::kMenuHint);
}

QAction* finishAction(ui::MainWindow& w) {
    return w.commandMenu().action(ui::texts::kMenuFinish);
}

// Every tile's look: border, colours and selected state, by number.
using Looks = std::vector<std::tuple<int, ui::BorderStyle, std::array<QColor, 3>, bool>>;
Looks looksOf(ui::MainWindow& w) {
    Looks out;
    for (ui::TileWidget* t : w.board().findByTag(1, 100)) {
        out.emplace_back(t->number(), t->borderStyle(), t->colours(), t->selectedLook());
    }
    return out;
}

// Plays the first `count` lines of the 99-move built-in solution by clicks.
void playSolutionHead(const std::function<void(int)>& click, int count) {
    const std::string_view script = replay::kSolutions[2].script;
    std::size_t from = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t end = script.find("\r\n", from);
        const std::string line(script.substr(from, end - from));
        click(std::stoi(line.substr(0, line.find(','))));
        click(std::stoi(line.substr(line.find(',') + 1)));
        from = end + 2;
    }
}

// Guards the hint: it names a legal move in the title, blinks those two tiles without the
// swap's cue, and leaves everything as it was (looks, the pending pick, counters, step log);
// following the line, the next hint comes from the cached line without a search.
TEST_F(WindowTest, AHintBlinksALegalMoveSilentlyAndChangesNothing) {
    allowSlowSearches(*window);
    click(5); // a pending first pick
    const Looks before = looksOf(*window);
    const QString log = window->stepBox()->logText();
    const std::int64_t started = window->game().state.startTime;
    cues.clear();

    std::set<int> blue; // tiles other than the pick seen with the selected colours
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (ui::TileWidget* t : window->board().findByTag(1, 100)) {
            if (t->number() != 5 && t->colours()[0] == ui::kBlue) {
                blue.insert(t->number());
            }
        }
    });
    watch.start(0);
    choose(hintAction(*window));
    const QRegularExpression hint(QStringLiteral("^提示：(\\d+),(\\d+)$"));
    ASSERT_TRUE(waitFor([&] { return hint.match(window->windowTitle()).hasMatch(); }, 90000))
        << window->windowTitle().toStdString();
    watch.stop();
    EXPECT_TRUE(titles.contains(kSearching));

    const QRegularExpressionMatch m = hint.match(window->windowTitle());
    const int a = m.captured(1).toInt();
    const int b = m.captured(2).toInt();
    const engine::Board& board = window->game().board;
    ASSERT_TRUE(board.findTile(a) && board.findTile(b)) << a << "," << b;
    EXPECT_NE(a, b);
    EXPECT_TRUE(board.sameLine(engine::TileRef{a}, engine::TileRef{b})) << a << "," << b;
    EXPECT_EQ(m.captured(1), QString::fromStdString(board.tile(engine::TileRef{a}).caption));
    std::set<int> blinked{a, b};
    blinked.erase(5); // blue all along as the pick
    EXPECT_EQ(blue, blinked) << "the hint's tiles did not blink";

    EXPECT_TRUE(cues.empty()); // no Swap cue
    EXPECT_EQ(looksOf(*window), before);
    EXPECT_EQ(window->game().state.firstPick, engine::TileRef{5});
    EXPECT_EQ(window->game().state.counters.steps, 0);
    EXPECT_EQ(window->game().state.startTime, started);
    EXPECT_EQ(window->stepBox()->logText(), log);

    // The hinted move, then the next hint: straight from the line found, no search.
    click(5, Qt::RightButton);
    click(a);
    click(b);
    ASSERT_EQ(window->game().state.counters.steps, 1);
    titles.clear();
    choose(hintAction(*window));
    EXPECT_FALSE(window->advisor().searching());
    EXPECT_FALSE(titles.contains(kSearching));
    EXPECT_TRUE(hint.match(window->windowTitle()).hasMatch())
        << window->windowTitle().toStdString();
}

// Guards the lost game: 10 + 90 removes tile 100 early, and both commands say so, with the
// reason and the way back, while "finish" plays nothing.
TEST_F(WindowTest, APairOfOneHundredEarlyMakesBothCommandsSayTheGameIsLost) {
    allowSlowSearches(*window);
    // The warning after the move says the same in its own time; here the commands alone speak.
    window->advisor().setLossWarning(false);
    click(10);
    click(90);
    ASSERT_EQ(tile(100), nullptr);
    const QString lost =
        QStringLiteral("此局已无法消完：方格 100 已被消去（撤销 1 步即可挽回，Ctrl+Z）");
    for (QAction* command : {hintAction(*window), finishAction(*window)}) {
        SCOPED_TRACE(command->text().toStdString());
        titles.clear();
        choose(command);
        ASSERT_TRUE(waitFor([&] { return window->windowTitle() == lost; }))
            << window->windowTitle().toStdString();
        EXPECT_EQ(titles.front(), kSearching);
        EXPECT_EQ(window->game().state.counters.steps, 1);
        EXPECT_EQ(window->replayHost().panel(), nullptr);
    }
}

// Guards "finish the game": from a position a few moves in, the rest of a winning line is played
// as a replay on the same game (no reset), ending in the report that counts every move; the
// two commands are disabled while it runs and do nothing if triggered anyway.
TEST_F(WindowTest, FinishWinsFromAFewMovesInAndTheReportCountsEveryMove) {
    allowSlowSearches(*window);
    BoxAnswerer answerer;
    playSolutionHead([this](int n) { click(n); }, 3);
    ASSERT_EQ(window->game().state.counters.steps, 3);
    const QString head = window->stepBox()->logText();

    bool panelSeen = false;
    bool enabledDuringReplay = true;
    bool triggeredDuringReplay = false;
    QObject::connect(window.get(), &QWidget::windowTitleChanged, [&] {
        if (window->replayHost().panel() == nullptr || triggeredDuringReplay) {
            return;
        }
        panelSeen = true;
        window->commandMenu().updateEnabledStates();
        enabledDuringReplay =
            hintAction(*window)->isEnabled() || finishAction(*window)->isEnabled();
        triggeredDuringReplay = true;
        hintAction(*window)->trigger(); // runs queued, inside the replay's waits: refused
    });
    QString logAtReport;
    answerer.onBox = [&](const QString&) { logAtReport = window->stepBox()->logText(); };
    choose(finishAction(*window));
    ASSERT_TRUE(
        waitFor([&] { return !answerer.texts.isEmpty() && !window->game().replayActive; }, 120000))
        << window->windowTitle().toStdString();

    EXPECT_TRUE(panelSeen);
    EXPECT_FALSE(enabledDuringReplay);
    EXPECT_FALSE(titles.count(kSearching) > 1) << "the hint triggered during the replay searched";
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(logAtReport.startsWith(head)) << "the game was reset";
    const int moves = static_cast<int>(logAtReport.count(QStringLiteral("\r\n")));
    EXPECT_GT(moves, 3);
    EXPECT_TRUE(answerer.texts[0].startsWith(
        QStringLiteral("总共走了 %1 步，其中消掉方格的有 ").arg(moves)))
        << answerer.texts[0].toStdString();
    EXPECT_TRUE(
        answerer.texts[0].contains(QStringLiteral("您总共消去了 100 个方格，台面还有 0 个方格")))
        << answerer.texts[0].toStdString();
    // The report says what helped: every move after the player's three came from the finish.
    EXPECT_TRUE(answerer.texts[0].contains(QStringLiteral("获得了最终的胜利！！！")));
    EXPECT_TRUE(answerer.texts[0].endsWith(
        QStringLiteral("本局得到的帮助：撤销 0 次，提示 0 次，演示余下走法 %1 步。")
            .arg(moves - 3)))
        << answerer.texts[0].toStdString();
    // A fresh game, and the commands are offered again.
    EXPECT_EQ(window->board().findByTag(1, 100).size(), 100);
    EXPECT_EQ(window->replayHost().panel(), nullptr);
    window->commandMenu().updateEnabledStates();
    EXPECT_TRUE(hintAction(*window)->isEnabled());
    EXPECT_TRUE(finishAction(*window)->isEnabled());
}

// Guards the search's cancellation: a move made while it runs drops its answer, which was for
// the position before the move, so the title stays the move's.
TEST_F(WindowTest, AMoveDuringTheSearchDropsItsAnswer) {
    window->advisor().hint(); // as the command's body does; the answer waits for the event loop
    ASSERT_TRUE(window->advisor().searching());
    click(1);
    click(91); // the answer may arrive during this move's animations
    EXPECT_EQ(window->game().state.counters.steps, 1);
    // Longer than the search's whole budget: no answer comes.
    EXPECT_FALSE(waitFor(
        [&] { return window->windowTitle() != QString::fromStdString(ui::texts::defaultTitle()); },
        1500))
        << window->windowTitle().toStdString();
}

} // namespace
