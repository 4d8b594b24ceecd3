// The program as the kept-game process tests run it: the real main window on private folders,
// which prints the position it starts with, then either plays at random until it is killed
// ("play SEED") or waits a moment and ends ("idle").
//   kept_game_child play SEED | idle
// Prints, once the window stands: "title <title>", "keeping <0|1>", "board <100 numbers,
// 0 for an empty cell>", "log <the step log's lines joined by ';'>", then "ready".
#include "ui/keep_texts.h"
#include "ui/step_box.h"
#include "ui/ui_fixture.h"
#include "ui/ui_texts.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTest>

#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr int kIdleMs = 3000;

void printStart(ui::MainWindow& window) {
    std::string out = "title " + window.windowTitle().toStdString() + "\n";
    out += std::string("keeping ") + (window.keeper().keeping() ? "1" : "0") + "\n";
    out += "board";
    for (int row = 0; row < engine::kBoardSide; ++row) {
        for (int column = 0; column < engine::kBoardSide; ++column) {
            out += " " + std::to_string(window.game().board.numberAt(row, column));
        }
    }
    QString log = window.stepBox()->logText();
    log.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    out += "\nlog " + log.toStdString() + "\nready\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
}

// Random play through the window: mostly legal swaps (clicked), now and then an undo, a redo,
// a settlement or a new game (their boxes answered at once).
[[noreturn]] void play(ui::MainWindow& window, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const auto roll = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    uitest::BoxAnswerer answerer;
    engine::Game& game = window.game();
    const auto trigger = [&window](const char* caption) {
        if (QAction* a = window.commandMenu().action(caption)) {
            a->trigger();
        }
    };
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const int r = roll(100);
        if (r < 4) {
            trigger(ui::texts::kMenuUndo);
            continue;
        }
        if (r < 6) {
            trigger(ui::texts::kMenuRedo);
            continue;
        }
        if (r == 6) {
            trigger(ui::texts::kMenuSettle);
            continue;
        }
        if (r == 7) {
            trigger(ui::texts::kMenuNewGame);
            continue;
        }
        if (game.state.busy || game.board.tileCount() < 2) {
            continue;
        }
        // A tile, then another of its row or column.
        std::vector<int> onBoard;
        for (int n = 1; n <= engine::kTileCount; ++n) {
            if (game.board.findTile(n) && window.board().tileWidget(n) != nullptr) {
                onBoard.push_back(n);
            }
        }
        const int a = onBoard[static_cast<std::size_t>(roll(static_cast<int>(onBoard.size())))];
        std::vector<int> partners;
        for (int n : onBoard) {
            if (n != a && game.board.sameLine(engine::TileRef{a}, engine::TileRef{n})) {
                partners.push_back(n);
            }
        }
        if (partners.empty()) {
            continue;
        }
        const int b = partners[static_cast<std::size_t>(roll(static_cast<int>(partners.size())))];
        for (int n : {a, b}) {
            if (ui::TileWidget* w = window.board().tileWidget(n); w != nullptr && w->isEnabled()) {
                QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
            }
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        return 2;
    }
    const std::string mode = argv[1];
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Talbrisk"));
    QCoreApplication::setApplicationName(QStringLiteral("小游戏"));
    QApplication::setQuitOnLastWindowClosed(false);
    uitest::setFirstStartFlag(QStringLiteral("假"));
    uitest::FakeTime time;
    ui::MainWindow window(time, time);
    window.start();
    uitest::waitFor([&window] { return window.isVisible(); });
    printStart(window);
    if (mode == "play" && argc > 2) {
        play(window, std::strtoull(argv[2], nullptr, 10));
    }
    QTest::qWait(kIdleMs);
    return 0;
}
