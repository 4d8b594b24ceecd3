// Window-layer figures for the benchmark table. Prints "name value value ..." lines, one value a
// run, for scripts/bench to sum up.
//   window_bench RUNS replay     built-in solution 3 replayed from its menu, then the same
//                                waits with nothing drawn (wall time and CPU of each)
//   window_bench RUNS misc       a new game's rebuild of the board, playCue calls
//   window_bench RUNS clipboard [KIND...]
//                                Ctrl+B on three 10 MB clipboards (lines, one_line, random; or
//                                the kinds named, in that order): the time to take the text
//                                from another program (xclip), and from the text in hand to
//                                the replay's first pick or prompt. Each run's figure goes to
//                                stderr as well, the session's first Ctrl+B marked, since it
//                                alone also makes the first replay panel and the first box.
//   window_bench RUNS moves on|off
//                                the first 20 moves of solution 3 picked as a player's clicks
//                                are (each with its blink, glide and removal flash), the loss
//                                warning's search after each move on or off: each move's wall
//                                time from its second pick to its end
// (on a display; scripts/bench runs it)
#include "bench_application.h"
#include "engine/game.h"
#include "replay/solutions.h"
#include "ui/main_window.h"
#include "ui/step_box.h"
#include "ui/tile_widget.h"
#include "ui/toolkit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

void print(const char* name, const std::vector<double>& values) {
    std::printf("%s", name);
    for (const double v : values) {
        std::printf(" %.4f", v);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// Answers the settlement report as soon as it opens; runs only while the victory flash ends,
// so that its own polling does not count in the replay's CPU figure.
void answerBoxesSoon() {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        for (QWidget* w : ui::openMessageBoxes()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->defaultButton()) {
                box->defaultButton()->click();
                poll->deleteLater();
                return;
            }
        }
    });
    poll->start(1);
}

void replayFigures(ui::MainWindow& window, engine::Clock& clock, ui::Sleeper& sleeper, int runs) {
    // ---- solution 3 replayed from its menu item ----
    std::vector<double> wall, cpu;
    bool won = false;
    QObject::connect(&window, &QWidget::windowTitleChanged, [&won](const QString& title) {
        if (title == QStringLiteral("王者归来，横扫全军") && !won) {
            won = true;
            answerBoxesSoon();
        }
    });
    for (int i = 0; i < runs; ++i) {
        won = false;
        const double w0 = bench::wallMs(), c0 = bench::cpuMs();
        // The command runs as an event of its own, and the whole replay inside it.
        window.commandMenu().solutionAction(2)->trigger();
        while (!won || window.game().replayActive || window.replayHost().panel() != nullptr) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        }
        const double w1 = bench::wallMs(), c1 = bench::cpuMs();
        wall.push_back(w1 - w0);
        cpu.push_back(100.0 * (c1 - c0) / (w1 - w0));
        std::fprintf(stderr, "replay %d: %.0f ms, %.2f %% CPU\n", i + 1, w1 - w0,
                     100.0 * (c1 - c0) / (w1 - w0));
    }
    print("replay_wall", wall);
    print("replay_cpu", cpu);

    // The same waits with nothing drawn and no game, for 20 moves (scaled to the replay's 99
    // and its victory flash), so that the replay's overrun splits into the waits' and ours.
    std::vector<double> bare, bareCpu;
    for (int i = 0; i < runs; ++i) {
        const double w0 = bench::wallMs(), c0 = bench::cpuMs();
        for (int move = 0; move < 20; ++move) {
            for (int w = 0; w < 3; ++w) {
                ui::waitPumping(clock, sleeper, 200);
            }
            for (int w = 0; w < 10; ++w) {
                ui::waitPumping(clock, sleeper, 20);
            }
        }
        const double w1 = bench::wallMs(), c1 = bench::cpuMs();
        bare.push_back((w1 - w0) * 99.0 / 20.0 + 9 * 110);
        bareCpu.push_back(100.0 * (c1 - c0) / (w1 - w0));
    }
    print("bare_wall", bare);
    print("bare_cpu", bareCpu);
}

void miscFigures(ui::MainWindow& window) {
    std::vector<double> rebuild;
    for (int i = 0; i < 20; ++i) {
        const double t0 = bench::wallMs();
        engine::newGame(window.game());
        rebuild.push_back(bench::wallMs() - t0);
    }
    print("rebuild_ms", rebuild);

    // playCue, through the window's gate into the sound system.
    std::vector<double> cue;
    for (int i = 0; i < 1000; ++i) {
        const double t0 = bench::wallMs();
        window.playCue(engine::SoundCue::Hover);
        cue.push_back((bench::wallMs() - t0) * 1000.0);
        if (i % 50 == 0) {
            QCoreApplication::processEvents();
        }
    }
    print("playcue_us", cue);
}

// ---- Ctrl+B on a large clipboard ----

QByteArray clipboardContent(const char* kind) {
    constexpr qsizetype kSize = 10 * 1024 * 1024;
    QByteArray bytes;
    bytes.reserve(kSize + 1024);
    if (std::string(kind) == "lines") { // solution 1, over and over, as an editor copies it
        QByteArray script(replay::kSolutions[0].script.data(),
                          static_cast<qsizetype>(replay::kSolutions[0].script.size()));
        script.replace("\r\n", "\n");
        while (bytes.size() < kSize) {
            bytes += script + '\n';
        }
    } else if (std::string(kind) == "one_line") { // one number of ten million digits
        while (bytes.size() < kSize) {
            bytes += "1234567890";
        }
    } else { // random bytes, the same every run
        std::mt19937 random(20261211);
        bytes.resize(kSize);
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
    }
    return bytes;
}

bool waitUntil(const std::function<bool()>& condition, double ms) {
    const double until = bench::wallMs() + ms;
    while (!condition()) {
        if (bench::wallMs() > until) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Notes when the replay's first pick or first prompt comes, stops the replay there, and
// answers every box that follows (the prompt No, the settlement report OK).
class FirstResponse : public QObject {
public:
    explicit FirstResponse(ui::MainWindow& window) : window_(window) {
        qApp->installEventFilter(this);
        // The first pick of a fresh game starts its clock and enables the settle command.
        for (QAction* action : window.commandMenu().menu()->actions()) {
            connect(action, &QAction::changed, this, [this] {
                if (at < 0 && window_.game().replayActive && window_.game().state.startTime != 0) {
                    at = bench::wallMs();
                    what = "pick";
                    window_.driver().setState(replay::ReplayState::Idle); // Stop
                }
            });
        }
    }
    ~FirstResponse() override { qApp->removeEventFilter(this); }
    double at = -1;
    const char* what = "";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                if (at < 0) {
                    at = bench::wallMs();
                    what = "prompt";
                }
                QTimer::singleShot(0, box, [box] { box->reject(); });
            }
        }
        return false;
    }

private:
    ui::MainWindow& window_;
};

void clipboardFigures(ui::MainWindow& window, int runs, const std::vector<std::string>& kinds) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    QTemporaryDir dir;
    bool firstOfSession = true;
    for (const std::string& kindName : kinds) {
        const char* kind = kindName.c_str();
        const QString path = dir.filePath(QString::fromLatin1(kind));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(clipboardContent(kind)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return;
        }
        file.close();
        std::vector<double> transfer, first;
        const char* what = "";
        for (int run = 0; run < runs; ++run) {
            // Another program owns the clipboard: the text comes over X11.
            clipboard->setText(QStringLiteral("-"));
            waitUntil([&] { return clipboard->ownsClipboard(); }, 5000);
            QProcess::execute(QStringLiteral("xclip"),
                              {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                               QStringLiteral("-i"), path});
            if (!waitUntil([&] { return !clipboard->ownsClipboard(); }, 10000)) {
                std::fprintf(stderr, "xclip did not take the clipboard\n");
                return;
            }
            const double t0 = bench::wallMs();
            const QString text = clipboard->text();
            transfer.push_back(bench::wallMs() - t0);
            // From the text in hand: this program owns it now, so Ctrl+B gets it at once.
            clipboard->setText(text);
            waitUntil([&] { return clipboard->ownsClipboard(); }, 5000);
            engine::newGame(window.game());
            QCoreApplication::processEvents();

            FirstResponse response(window);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier);
            const double t1 = bench::wallMs();
            QApplication::sendEvent(window.stepBox(), &press); // the whole replay runs here
            first.push_back(response.at - t1);
            std::fprintf(stderr, "%s %d: %.2f ms to the first %s%s\n", kind, run + 1,
                         response.at - t1, response.what,
                         std::exchange(firstOfSession, false) ? " (the session's first Ctrl+B)"
                                                              : "");
            what = response.what;
            waitUntil([&] { return !window.game().replayActive; }, 10000);
        }
        std::printf("clip_%s_what %s\n", kind, what);
        print((std::string("clip_") + kind + "_transfer").c_str(), transfer);
        print((std::string("clip_") + kind + "_first").c_str(), first);
    }
}

// A player's moves, timed: the warning's search (when on) runs after each of them, as in play.
void moveFigures(ui::MainWindow& window, int runs, bool warn) {
    window.advisor().setLossWarning(warn);
    const std::string_view script = replay::kSolutions[2].script;
    std::vector<double> moves;
    const auto pick = [&window](int n) {
        ui::TileWidget* tile = window.board().tileWidget(n);
        emit tile->released(tile, Qt::LeftButton); // as the tile's mouse release does
    };
    for (int run = 0; run < runs; ++run) {
        engine::newGame(window.game());
        std::size_t from = 0;
        for (int i = 0; i < 20; ++i) {
            const std::size_t end = script.find("\r\n", from);
            const std::string line(script.substr(from, end - from));
            from = end + 2;
            pick(std::stoi(line.substr(0, line.find(','))));
            const double w0 = bench::wallMs();
            pick(std::stoi(line.substr(line.find(',') + 1)));
            moves.push_back(bench::wallMs() - w0);
            // Between moves, as a player's hand takes its time: the warning's search runs.
            const double idle = bench::wallMs() + 300;
            while (bench::wallMs() < idle) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            }
        }
    }
    print(warn ? "move_ms_warning" : "move_ms_quiet", moves);
}

} // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string mode = argc > 2 ? argv[2] : "replay";
    bench::BenchApplication app(argc, argv);

    ui::SteadyClock clock;
    ui::ThreadSleeper sleeper;
    ui::MainWindow window(clock, sleeper);
    window.start();
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
    }

    if (mode == "replay") {
        replayFigures(window, clock, sleeper, runs);
    } else if (mode == "misc") {
        miscFigures(window);
    } else if (mode == "clipboard") {
        std::vector<std::string> kinds(argv + std::min(argc, 3), argv + argc);
        if (kinds.empty()) {
            kinds = {"lines", "one_line", "random"};
        }
        clipboardFigures(window, runs, kinds);
    } else if (mode == "moves") {
        moveFigures(window, runs, argc > 3 && std::string(argv[3]) == "on");
    }
    window.exitProgram();
    return 0;
}
