// The clock, the sleeper, the pumping waits and the message boxes on Qt.
#include "toolkit.h"

#include "ui/x11_window.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace ui {

// ---- Time ----------------------------------------------------------------------------------

std::int64_t SteadyClock::uptimeMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ThreadSleeper::ThreadSleeper() {
    // The kernel may let a sleep overrun by its timer slack (50 µs by default); the waits add
    // up 10 ms sleeps, so the slack is kept small.
    constexpr unsigned long kTimerSlackNs = 1000;
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs, 0UL, 0UL, 0UL);
}

void ThreadSleeper::sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms < 0 ? 0 : ms));
}

Sleeper::Mark ThreadSleeper::mark() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<Mark>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void ThreadSleeper::sleepUntil(Mark from, int ms) {
    const Mark deadline = from + static_cast<Mark>(ms < 0 ? 0 : ms) * 1'000'000;
    timespec at{};
    at.tv_sec = static_cast<time_t>(deadline / 1'000'000'000);
    at.tv_nsec = static_cast<long>(deadline % 1'000'000'000);
    // An absolute deadline: a sleep that starts late still ends on time, and a signal that
    // interrupts it does not lengthen it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

void pumpEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {
std::uint64_t idleCount = 0;

void countIdles() {
    // The dispatcher announces a loop that is about to block waiting for events; a wait's own
    // pumping never blocks, so this counts only moments when nothing was running.
    static QPointer<QAbstractEventDispatcher> counted;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher != nullptr && dispatcher != counted) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                         [] { ++idleCount; });
        counted = dispatcher;
    }
}

constexpr Sleeper::Mark kMs = 1'000'000;
constexpr int kTurnMs = 10;                        // a wait's sleep between two pumpings
constexpr Sleeper::Mark kCatchUpLimit = 100 * kMs; // further behind, a run starts afresh
constexpr std::int64_t kMostEarlyMs = 8;           // keeps the first reading below one turn
} // namespace

std::uint64_t eventLoopIdleCount() {
    countIdles();
    return idleCount;
}

bool waitPumping(engine::Clock& clock, Sleeper& sleeper, int ms,
                 const std::function<bool()>& stop) {
    if (ms < 0) {
        return false;
    }
    const std::uint64_t idles = eventLoopIdleCount();
    const Sleeper::Mark now = sleeper.mark();
    // The time line this wait keeps to: where the last wait was due to end when this one
    // carries on from it, or now.
    Sleeper::Timeline& line = sleeper.timeline;
    const bool carriesOn =
        line.open && line.idleCount == idles && now >= line.due && now - line.due <= kCatchUpLimit;
    const Sleeper::Mark origin = carriesOn ? line.due : now;
    // How much earlier than now it starts, in whole milliseconds so that the clock readings
    // count from the same moment as the sleeps; the rest stays on the time line for the next
    // wait to make up.
    const std::int64_t mostEarly =
        std::max<std::int64_t>(0, std::min<std::int64_t>(kMostEarlyMs, ms - 2));
    const std::int64_t early = std::min<std::int64_t>((now - origin) / kMs, mostEarly);
    // A wait started by a handler during this one's pumping starts afresh.
    if (ms > 0) {
        line.open = false;
    }

    const std::int64_t start = clock.uptimeMs() - early;
    const Sleeper::Mark paced = now - early * kMs;
    std::int64_t elapsed = 0;
    int turn = 0;
    while (elapsed < ms) {
        ++turn;
        elapsed = clock.uptimeMs() - start;
        sleeper.sleepUntil(paced, kTurnMs * turn);
        pumpEvents();
        if (stop && stop()) {
            return true;
        }
    }
    if (turn > 0) {
        // Due where exact sleeps would have ended it: (N / 10 rounded up) + 1 turns on. (A
        // stall that makes a reading jump past N can end a wait a turn sooner; a wait called
        // before the due moment starts afresh, never later than it is called.)
        const std::int64_t turns = (ms + kTurnMs - 1) / kTurnMs + 1;
        sleeper.timeline = {origin + turns * kTurnMs * kMs, eventLoopIdleCount(), true};
    }
    return true;
}

// ---- Message boxes -------------------------------------------------------------------------

namespace {

bool programEnding = false;
QList<QPointer<QMessageBox>> openBoxes;

Answer endingAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::OkOther:
        return Answer::Ok;
    }
    return Answer::Ok;
}

} // namespace

Answer messageBox(const QString& text, Buttons buttons, const QString& otherCaption) {
    if (programEnding) {
        return endingAnswer(buttons);
    }
    // The texts write their line breaks as CR LF; the label wants one break per line.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(QMessageBox::Warning, QString(), shown, QMessageBox::NoButton, nullptr,
                    Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                        Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    box.setWindowModality(Qt::NonModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setTextFormat(Qt::PlainText);
    QAbstractButton* first = nullptr;
    QAbstractButton* second = nullptr;
    switch (buttons) {
    case Buttons::Ok:
        first = box.addButton(QMessageBox::Ok);
        box.setEscapeButton(first);
        break;
    case Buttons::OkCancel:
        first = box.addButton(QMessageBox::Ok);
        second = box.addButton(QMessageBox::Cancel);
        box.setEscapeButton(second);
        break;
    case Buttons::YesNo:
        // Closing the box (or Escape) answers No.
        first = box.addButton(QMessageBox::Yes);
        second = box.addButton(QMessageBox::No);
        break;
    case Buttons::OkOther:
        first = box.addButton(QMessageBox::Ok);
        second = box.addButton(otherCaption, QMessageBox::ActionRole);
        box.setEscapeButton(first);
        break;
    }
    box.setDefaultButton(qobject_cast<QPushButton*>(first));

    QEventLoop loop;
    QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    openBoxes.append(&box);
    box.winId(); // the native window exists now, so its title can be emptied before it maps
    clearNativeTitle(&box);
    box.show();
    loop.exec();
    openBoxes.removeAll(&box);

    const QAbstractButton* clicked = box.clickedButton();
    if (programEnding || clicked == nullptr) {
        return endingAnswer(buttons);
    }
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return clicked == first ? Answer::Ok : Answer::Cancel;
    case Buttons::YesNo:
        return clicked == first ? Answer::Yes : Answer::No;
    case Buttons::OkOther:
        return clicked == first ? Answer::Ok : Answer::Other;
    }
    return Answer::Ok;
}

void setProgramEnding(bool ending) {
    programEnding = ending;
    if (!ending) {
        return;
    }
    for (const QPointer<QMessageBox>& box : openBoxes) {
        if (box) {
            box->done(0);
        }
    }
}

QList<QWidget*> openMessageBoxes() {
    QList<QWidget*> boxes;
    for (const QPointer<QMessageBox>& box : openBoxes) {
        if (box && box->isVisible()) {
            boxes.append(box);
        }
    }
    return boxes;
}

} // namespace ui
