// The toolkit services: waits, the generator, placement arithmetic, message boxes, the glide
// plan and the gradient rule.
#include "ui_fixture.h"

#include "ui/glide_plan.h"
#include "ui/move_animations.h"
#include "ui/replay_panel.h"
#include "ui/settings_store.h"
#include "ui/toolkit.h"
#include "ui/ui_texts.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringEncoder>

#include <chrono>

namespace {

using uitest::FakeTime;

// Guards the last-turn rule: the clock is read before each sleep, so a wait of N lasts N + 10.
TEST(WaitPumping, SleepsInTenMillisecondTurnsUntilAReadingShowsN) {
    struct Case {
        int ms;
        bool result;
        std::size_t turns;
    };
    for (const Case c : {Case{-1, false, 0}, Case{0, true, 0}, Case{1, true, 2}, Case{20, true, 3},
                         Case{200, true, 21}}) {
        FakeTime time;
        const std::int64_t start = time.now;
        EXPECT_EQ(ui::waitPumping(time, time, c.ms), c.result) << c.ms;
        EXPECT_EQ(time.sleeps.size(), c.turns) << c.ms;
        EXPECT_EQ(time.now - start, static_cast<std::int64_t>(10 * c.turns)) << c.ms;
    }
}

// The sleeps are paced from the wait's start: the work of each turn (here done by the stop
// check, after the turn's pumping) neither lengthens the wait nor changes its turn count, and a
// turn that overruns is caught up by the following sleeps.
TEST(WaitPumping, PacesItsSleepsFromTheStartWhateverEachTurnsWorkTakes) {
    struct Case {
        int ms;
        int workMs;    // every turn
        int stallTurn; // this turn's work takes stallMs instead
        int stallMs;
        std::size_t turns;
        std::int64_t lastSleepEnd; // after the wait's start
    };
    for (const Case c :
         {Case{200, 0, 0, 0, 21, 210}, Case{200, 7, 0, 0, 21, 210}, Case{20, 9, 0, 0, 3, 30},
          Case{200, 1, 3, 45, 21, 210}, Case{30, 0, 2, 50, 3, 70}}) {
        FakeTime time;
        const std::int64_t start = time.now;
        std::vector<std::int64_t> ends;
        ui::waitPumping(time, time, c.ms, [&] {
            ends.push_back(time.now - start);
            time.now += static_cast<int>(ends.size()) == c.stallTurn ? c.stallMs : c.workMs;
            return false;
        });
        ASSERT_EQ(ends.size(), c.turns) << c.ms << " " << c.workMs << " " << c.stallTurn;
        EXPECT_EQ(ends.back(), c.lastSleepEnd) << c.ms << " " << c.workMs << " " << c.stallTurn;
        // No sleep ends before its turn's deadline.
        for (std::size_t k = 0; k < ends.size(); ++k) {
            EXPECT_GE(ends[k], static_cast<std::int64_t>(10 * (k + 1)));
        }
    }
}

// An animation's waits keep to one time line: drawing between them and late wake-ups are made
// up by the next wait (at most 8 ms of it, never a turn), so the run ends where exact sleeps
// would have ended it; each wait keeps its turn count. A run starts afresh after the event loop
// went idle, after a stop, when more than 100 ms behind, and for a wait started from inside
// another's pumping.
TEST(WaitPumping, ARunOfWaitsKeepsToTheClockAsAWhole) {
    struct Wait {
        int gapMs; // work (or idling) before the wait is called
        int ms;
        bool idleBefore;    // the event loop goes idle in the gap
        std::int64_t endMs; // the wait's end, after the run's first call
    };
    struct Case {
        const char* name;
        std::vector<Wait> waits;
    };
    const std::vector<Case> cases = {
        {"drawing between the waits is made up",
         {{0, 200, false, 210}, {3, 200, false, 420}, {5, 20, false, 450}, {1, 20, false, 480}}},
        {"a debt above 8 ms is made up over several waits",
         {{0, 20, false, 30},
          {20, 20, false, 72},
          {0, 20, false, 94},
          {0, 20, false, 120},
          {0, 20, false, 150}}},
        {"short waits make up only what leaves their turns",
         {{0, 20, false, 30}, {5, 1, false, 55}, {0, 3, false, 74}}},
        {"the event loop went idle", {{0, 200, false, 210}, {3, 20, true, 243}}},
        {"more than 100 ms behind", {{0, 20, false, 30}, {101, 20, false, 161}}},
    };
    for (const Case& c : cases) {
        FakeTime time;
        const std::int64_t start = time.now;
        for (const Wait& w : c.waits) {
            time.now += w.gapMs;
            for (const std::uint64_t idles = ui::eventLoopIdleCount();
                 w.idleBefore && ui::eventLoopIdleCount() == idles;) {
                QTimer::singleShot(1, [] {});
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            const std::size_t before = time.sleeps.size();
            ui::waitPumping(time, time, w.ms);
            EXPECT_EQ(time.sleeps.size() - before, static_cast<std::size_t>((w.ms + 9) / 10 + 1))
                << c.name << ", wait of " << w.ms;
            EXPECT_EQ(time.now - start, w.endMs) << c.name << ", wait of " << w.ms;
        }
    }

    // A stall in a wait's last turn is made up by the next wait. One that makes a reading jump
    // past N ends its wait a turn early; the next wait goes on from there.
    for (const auto& [stallTurn, stallMs, firstEnd, secondEnd] :
         {std::tuple{4, 5, 45, 250}, std::tuple{2, 12, 32, 242}}) {
        FakeTime time;
        const std::int64_t start = time.now;
        int turns = 0;
        ui::waitPumping(time, time, 30, [&, stallTurn = stallTurn, stallMs = stallMs] {
            time.now += ++turns == stallTurn ? stallMs : 0;
            return false;
        });
        EXPECT_EQ(time.now - start, firstEnd) << stallTurn;
        ui::waitPumping(time, time, 200);
        EXPECT_EQ(time.now - start, secondEnd) << stallTurn;
    }

    // A stop ends the run; a wait from inside another's pumping stands apart from the run.
    {
        FakeTime time;
        const std::int64_t start = time.now;
        ui::waitPumping(time, time, 20);
        time.now += 3;
        int turns = 0;
        ui::waitPumping(time, time, 50, [&] { return ++turns == 2; });
        time.now += 3;
        ui::waitPumping(time, time, 20);
        EXPECT_EQ(time.now - start, 50 + 3 + 30); // two turns, from 3 ms early; then afresh

        time.now += 3;
        const std::int64_t outer = time.now;
        std::int64_t nested = -1;
        turns = 0;
        ui::waitPumping(time, time, 40, [&] {
            if (++turns == 2) {
                const std::int64_t from = time.now;
                ui::waitPumping(time, time, 20);
                nested = time.now - from;
            }
            return false;
        });
        EXPECT_EQ(nested, 30);
        // Two turns from 3 ms early, then the nested wait, after which a reading shows 50.
        EXPECT_EQ(time.now - outer, 20 - 3 + 30);
    }
}

// The real sleeper sleeps to an absolute moment: never short of it, and not at all once it has
// passed (a relative sleep would take the full 5 s here).
TEST(ThreadSleeper, SleepsUntilTheDeadlineAndNotPastIt) {
    ui::ThreadSleeper sleeper;
    using namespace std::chrono;
    auto t0 = steady_clock::now();
    sleeper.sleepUntil(sleeper.mark(), 30);
    EXPECT_GE(steady_clock::now() - t0, milliseconds(30));

    const ui::Sleeper::Mark longAgo = sleeper.mark() - 10'000'000'000;
    t0 = steady_clock::now();
    sleeper.sleepUntil(longAgo, 5000);
    EXPECT_LT(steady_clock::now() - t0, milliseconds(2500));
}

TEST(WaitPumping, HandlesEventsDuringTheWaitAndStopsWhenAsked) {
    FakeTime time;
    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    int asked = 0;
    ui::waitPumping(time, time, 1000, [&] { return ++asked == 2; });
    EXPECT_TRUE(delivered);
    EXPECT_EQ(time.sleeps.size(), 2u);
}

// Guards the generator against any change of its constants, bit selection or seeding: the
// values were worked out by hand from the LCG definition.
TEST(RandomGenerator, SeedsFromTheClockAndDrawsTheDefinedSequence) {
    FakeTime time;
    time.now = 1000;
    ui::RandomGenerator random(time);
    random.seedRandom(); // state 1000, then s = 100 + 1000 mod 256 = 332
    EXPECT_EQ(random.state(), 1000u);
    EXPECT_EQ(random.randomInt(0, 255), 232);
    EXPECT_EQ(random.randomInt(0, 255), 29);
    EXPECT_EQ(random.randomInt(0, 255), 225);
    random.seedRandom(); // the same clock reading, moved on by s
    EXPECT_EQ(random.state(), 1332u);
    EXPECT_EQ(random.randomInt(255, 0), 36); // bounds in either order
    EXPECT_EQ(random.randomInt(0, 255), 116);
    EXPECT_EQ(random.randomInt(0, 255), 122);
}

TEST(RandomGenerator, NegativeBoundsCountAsZero) {
    FakeTime time;
    time.now = 1000;
    ui::RandomGenerator random(time);
    random.seedRandom();
    EXPECT_EQ(random.randomInt(-5, -1), 0);
    random.seedRandom();
    for (int i = 0; i < 50; ++i) {
        const int v = random.randomInt(10, 3);
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 10);
    }
}

TEST(Placement, CentresFifteenPixelsAboveTheMiddleAndTruncatesTowardZero) {
    EXPECT_EQ(ui::centredTopLeft({1920, 1080}, {570, 529}), QPoint(675, 260));
    EXPECT_EQ(ui::centredTopLeft({1280, 800}, {564, 500}), QPoint(358, 135));
    // A screen smaller than the window: negative, cut toward zero (-35.5 → -35, -79.5 → -79).
    EXPECT_EQ(ui::centredTopLeft({500, 400}, {571, 529}), QPoint(-35, -79));
}

TEST(Placement, PanelStandsCentredBelowTheMainWindow) {
    EXPECT_EQ(ui::panelTopLeft(QRect(100, 80, 627, 424), 343), QPoint(242, 504));
    // (-300) + 142.5 truncates to -157, not to the -158 of integer halving.
    EXPECT_EQ(ui::panelTopLeft(QRect(-300, 10, 628, 20), 343), QPoint(-157, 30));
}

TEST(GlidePlan, StepsAndDirectionsOfEachPick) {
    struct Case {
        int first, second;
        QPoint firstDelta;
    };
    const auto home = [](int n) { return QPoint((n - 1) % 10 * 50, (n - 1) / 10 * 50); };
    for (const Case c :
         {Case{1, 91, {0, 45}}, Case{1, 2, {5, 0}}, Case{3, 1, {-10, 0}}, Case{91, 1, {0, -45}}}) {
        const ui::GlidePlan plan = ui::planGlide(home(c.first), home(c.second));
        EXPECT_EQ(plan.firstDelta, c.firstDelta) << c.first << "/" << c.second;
        EXPECT_EQ(plan.secondDelta, -c.firstDelta) << c.first << "/" << c.second;
        // Ten frames bring each onto the other's origin.
        EXPECT_EQ(plan.firstOrigin + ui::kGlideFrames * plan.firstDelta, plan.secondOrigin);
    }
}

TEST(Gradient, ColumnsRunThroughTheThreeColoursWithTruncation) {
    const std::array<QColor, 3> c{QColor(255, 255, 0), QColor(255, 255, 255), QColor(0, 0, 255)};
    EXPECT_EQ(ui::gradientColumn(c, 0, 48), c[0]);
    EXPECT_EQ(ui::gradientColumn(c, 24, 48), c[1]); // the middle column is colour 2 exactly
    // Column 12, yellow toward white: blue 0 + 255·12/24 = 127.5, cut to 127.
    EXPECT_EQ(ui::gradientColumn(c, 12, 48), QColor(255, 255, 127));
    // Column 47 gets f = 23/24: (0 − 255)·23/24 = −244.375, cut toward zero to −244.
    EXPECT_EQ(ui::gradientColumn(c, 47, 48), QColor(11, 11, 255));
    // Odd width: the last column takes colour 3 itself.
    EXPECT_EQ(ui::gradientColumn(c, 44, 45), c[2]);
}

// ---- Message boxes ----

struct BoxCase {
    ui::Buttons buttons;
    QString press; // empty: close the box instead
    ui::Answer answer;
};

TEST(MessageBox, ButtonsAndAnswers) {
    const QString ok = QMessageBox::tr("OK");
    for (const BoxCase& c : {BoxCase{ui::Buttons::Ok, "OK", ui::Answer::Ok},
                             BoxCase{ui::Buttons::Ok, "", ui::Answer::Ok},
                             BoxCase{ui::Buttons::OkCancel, "OK", ui::Answer::Ok},
                             BoxCase{ui::Buttons::OkCancel, "Cancel", ui::Answer::Cancel},
                             BoxCase{ui::Buttons::OkCancel, "", ui::Answer::Cancel},
                             BoxCase{ui::Buttons::YesNo, "Yes", ui::Answer::Yes},
                             BoxCase{ui::Buttons::YesNo, "No", ui::Answer::No},
                             BoxCase{ui::Buttons::YesNo, "", ui::Answer::No}}) {
        QMessageBox* seen = nullptr;
        QStringList captions;
        QTimer::singleShot(0, [&] {
            ASSERT_EQ(ui::openMessageBoxes().size(), 1);
            seen = qobject_cast<QMessageBox*>(ui::openMessageBoxes().front());
            for (QAbstractButton* b : seen->buttons()) {
                captions.append(b->text().remove('&'));
            }
            EXPECT_TRUE(seen->windowTitle().isEmpty());
            EXPECT_EQ(seen->icon(), QMessageBox::Warning);
            EXPECT_EQ(seen->windowModality(), Qt::NonModal);
            EXPECT_EQ(seen->parentWidget(), nullptr);
            EXPECT_TRUE(seen->windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_EQ(seen->text(), "a\nb"); // CR LF shown as one line break
            if (c.press.isEmpty()) {
                seen->close();
                return;
            }
            for (QAbstractButton* b : seen->buttons()) {
                if (b->text().remove('&') == c.press) {
                    b->click();
                }
            }
        });
        EXPECT_EQ(ui::messageBox("a\r\nb", c.buttons), c.answer) << c.press.toStdString();
        const QStringList expected = c.buttons == ui::Buttons::Ok ? QStringList{"OK"}
                                     : c.buttons == ui::Buttons::OkCancel
                                         ? QStringList{"OK", "Cancel"}
                                         : QStringList{"Yes", "No"};
        for (const QString& e : expected) {
            EXPECT_TRUE(captions.contains(e)) << e.toStdString();
        }
    }
}

TEST(MessageBox, AnEndingProgramClosesOpenBoxesAndOpensNoMore) {
    QTimer::singleShot(0, [] { ui::setProgramEnding(true); });
    EXPECT_EQ(ui::messageBox("?", ui::Buttons::YesNo), ui::Answer::No);
    EXPECT_EQ(ui::messageBox("?", ui::Buttons::OkCancel), ui::Answer::Cancel);
    EXPECT_TRUE(ui::openMessageBoxes().isEmpty());
    ui::setProgramEnding(false);
}

// ---- Settings ----

TEST(FirstStartFlag, AbsentReadsEmpty) {
    uitest::setFirstStartFlag(QStringLiteral("假"));
    EXPECT_EQ(ui::readFirstStartFlag(), QStringLiteral("假"));
    uitest::setFirstStartFlag(std::nullopt);
    EXPECT_EQ(ui::readFirstStartFlag(), QString());
}

} // namespace

namespace {

// Guards the rules text against a slip in transcription: in GBK it is 762 bytes long.
TEST(Texts, TheRulesAre762BytesInGbk) {
    QStringEncoder gbk("GBK");
    ASSERT_TRUE(gbk.isValid());
    const QByteArray bytes = gbk.encode(QString::fromUtf8(ui::texts::kRules));
    EXPECT_FALSE(gbk.hasError());
    EXPECT_EQ(bytes.size(), 762);
}

} // namespace
