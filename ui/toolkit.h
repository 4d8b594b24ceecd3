// What every room of the window layer shares: the clock, the sleeper and the pumping waits, and
// the program's message boxes.
#pragma once

#include "engine/game.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace ui {

// ---- Time ----------------------------------------------------------------------------------

// The sleep half of the time services; the clock half is engine::Clock. A test build gives
// both a fake so that waits take no real time.
class Sleeper {
public:
    // A moment on the sleeper's own monotonic time base, in nanoseconds.
    using Mark = std::int64_t;

    virtual ~Sleeper() = default;
    virtual void sleepMs(int ms) = 0;
    // The present moment, to pace later sleeps from.
    virtual Mark mark() = 0;
    // Sleeps until `ms` after the mark; returns at once when that moment has passed already.
    virtual void sleepUntil(Mark from, int ms) = 0;

    // Where a run of waits stands on its own time line, kept by waitPumping: when the last
    // wait was due to end, and whether the next one may carry on from there.
    struct Timeline {
        Mark due = 0;
        std::uint64_t idleCount = 0; // the event loop's idle count when it was set
        bool open = false;
    };
    Timeline timeline;
};

// Milliseconds of a monotonic clock.
class SteadyClock : public engine::Clock {
public:
    std::int64_t uptimeMs() override;
};

class ThreadSleeper : public Sleeper {
public:
    ThreadSleeper();
    void sleepMs(int ms) override; // negative counts as 0
    Mark mark() override;
    void sleepUntil(Mark from, int ms) override; // CLOCK_MONOTONIC, an absolute deadline
};

// Handles the pending window events; a quit request stays queued for the outer loop.
void pumpEvents();

// How often the event loop has gone idle (about to block for events) on this thread since
// waits began counting it.
std::uint64_t eventLoopIdleCount();

// Waits N ms in 10 ms sleeps, pumping after each. Every turn reads the clock before it sleeps,
// so the wait ends after the sleep and pumping of the first turn whose reading shows N or more.
// The sleeps are paced by the clock: turn k sleeps until the wait's start + 10 ms × k, so the
// pumping and drawing of a turn take nothing from the wait's length, and a wait of N (a
// multiple of 10) lasts N + 10 ms as long as each turn's work takes less than a turn.
//
// An animation is a run of waits with drawing in between, and the run keeps to the clock as a
// whole: a wait that follows another without the event loop going idle in between starts
// where the last one was due to end, as far as it can without losing a turn (up to 8 ms
// earlier than it is called, never more than N − 2). So a late wake-up or the drawing between
// two waits is made up by the next wait instead of adding up over the animation; a run more
// than 100 ms behind starts afresh.
// `stop` (when given) is asked after each turn; a true answer ends the wait at once, and the
// next wait starts afresh.
bool waitPumping(engine::Clock& clock, Sleeper& sleeper, int ms,
                 const std::function<bool()>& stop = {});

// ---- Message boxes -------------------------------------------------------------------------

// OkOther: OK and a second button captioned by the caller (Escape and closing answer OK).
enum class Buttons { Ok, OkCancel, YesNo, OkOther };
// The button a box was answered with (Other: OkOther's second button).
enum class Answer { Ok = 0, Cancel = 1, Other = 2, Yes = 5, No = 6 };

// An ownerless, non-modal box above all windows, with an empty caption and the warning icon;
// the caller waits in a nested loop while every window keeps taking input. Closing an
// OK + Cancel box answers Cancel, a Yes + No box No. Once the program is ending (setProgramEnding)
// every box, open or new, answers at once: OK, Cancel or No.
Answer messageBox(const QString& text, Buttons buttons, const QString& otherCaption = {});
// The program is ending: the open boxes close with those answers, and later boxes do not open.
void setProgramEnding(bool ending);
// The boxes open now, oldest first (tests answer them).
QList<QWidget*> openMessageBoxes();

} // namespace ui
