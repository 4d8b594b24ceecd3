// What the widget tests share: a Qt application with private settings, fake time, a main window
// on that time, and an answerer for the message boxes the window opens.
#pragma once

#include "ui/main_window.h"
#include "ui/tile_widget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace uitest {

// A clock that only the sleeper (and a test) moves: every wait takes no real time and stays
// exact. `sleeps` records how long each sleep lasted.
struct FakeTime : engine::Clock, ui::Sleeper {
    std::int64_t now = 1'000'000;
    std::vector<int> sleeps;
    std::int64_t uptimeMs() override { return now; }
    void sleepMs(int ms) override {
        sleeps.push_back(ms);
        now += ms < 0 ? 0 : ms;
    }
    Mark mark() override { return now * 1'000'000; }
    void sleepUntil(Mark from, int ms) override {
        const std::int64_t deadline = from / 1'000'000 + ms;
        sleeps.push_back(static_cast<int>(deadline > now ? deadline - now : 0));
        now = deadline > now ? deadline : now;
    }
};

// The first-start flag as the store holds it; nullopt removes it.
void setFirstStartFlag(const std::optional<QString>& value);

// Watches for the program's message boxes and answers each with the button the policy picks
// (by its text; empty = the default button), recording the texts in order.
class BoxAnswerer : public QObject {
public:
    using Policy = std::function<QString(const QString& text)>;
    explicit BoxAnswerer(Policy policy = {});
    QStringList texts;
    // Runs when a box is seen, before it is answered.
    std::function<void(const QString& text)> onBox;

private:
    void poll();
    Policy policy_;
    QTimer timer_;
};

// Removes the kept game and the records (the private state and data folders) of the tests.
void clearKeptFiles();

// Runs the application's events until the condition holds; false after `ms` of real time.
bool waitFor(const std::function<bool()>& condition, int ms = 20000);

// Checks the settlement report of a game won in 99 steps that removed every tile: its texts
// around the time used, which varies.
void expectWonInNinetyNineReport(const QString& report);

// A fresh main window on fake time, with the rules already seen, started and shown.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ui::TileWidget* tile(int n) const { return window->board().tileWidget(n); }
    void click(int n, Qt::MouseButton button = Qt::LeftButton);
    void hover(int n);
    QImage grabWindow() const;

    FakeTime time;
    std::unique_ptr<ui::MainWindow> window;
    QStringList titles; // every title set, in order
    std::vector<engine::SoundCue> cues;
};

} // namespace uitest
