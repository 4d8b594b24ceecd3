// The hint, "finish the game" and the loss warning: the solver asked on a worker thread, its
// answer shown in the title bar, marked on the board, or played through the replay driver on the
// current game. A lost position's answer says how many undos lead back to a winnable one.
#pragma once

#include "engine/game.h"
#include "solver/solver.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace replay {
class ReplayDriver;
}

namespace ui {

class BoardView;
class MoveAnimations;

// The title text of a solver's verdict that is not a win: the game lost, with its reason, or
// no way found for now. For a lost game that has moves to take back, `undosToWin` is the number
// of undos that lead to a winnable position, 0 when none was found in time.
std::string verdictTitle(const solver::Answer& answer, bool undoable = false, int undosToWin = 0);

// The positions before each move that stands, the newest first: what undo leads back to.
std::vector<solver::Position> positionsBack(const engine::Game& game);

// Of the positions (newest first), the number of the first that the solver wins (1 for the
// first), within `total` time for all; 0 when none is found winnable in time.
int undosToWinnable(const std::vector<solver::Position>& back, std::chrono::milliseconds total,
                    const solver::Budget& each, std::stop_token stop);

class MoveAdvisor : public QObject {
    Q_OBJECT
public:
    // `ending` tells when the program is ending: nothing is searched or shown from then on.
    MoveAdvisor(engine::Game& game, MoveAnimations& animations, BoardView& board,
                replay::ReplayDriver& driver, std::function<bool()> ending);
    // Stops a running search and waits for its thread, which ends within a few milliseconds.
    ~MoveAdvisor() override;

    // "提示": the next move of a winning line, blinked and named in the title bar.
    void hint();
    // "演示余下走法": the winning line played on the current game through the replay driver.
    void finish();
    // Whether the two commands may run now: not during a replay or a move, nor at the end.
    bool available() const;

    // A move of the player's own has ended: a search at the lowest CPU priority says in the
    // title bar when it has lost the game, and how far back the game can still be won. Silent
    // when the position is winnable or undecided, and when the warning is switched off.
    void moveMade();
    // Undo or redo has changed the position: the same warning, after its title text.
    void undoneOrRedone();
    // The player's next input (a pick) ends the warning's search and a warning not yet shown.
    void dropWarning();
    void setLossWarning(bool on) { lossWarning_ = on; }
    bool lossWarning() const { return lossWarning_; }
    // How long the move's own title text stays before the warning replaces it, for a move that
    // removed nothing (a removal's flash has shown its text already).
    static constexpr std::chrono::milliseconds kOwnTitleTime{1000};
    // The time the search for the way back may take, over all the positions it tries.
    static constexpr std::chrono::milliseconds kWayBackTime{2000};

    // Stops the running search: its answer is never shown. Every change of the position (a
    // move, a new game, a replay) and the program's end call it.
    void cancel();
    bool searching() const { return searching_; }

    // The budget of every search: a second by default. Tests on slow (sanitised) builds give
    // more time, so that a search they expect to succeed does not run out of it.
    static constexpr std::chrono::milliseconds kSearchTime{1000};
    void setBudget(const solver::Budget& budget) { budget_ = budget; }
    // The same for the search for the way back, over all the positions it tries.
    void setWayBackTime(std::chrono::milliseconds time) { wayBackTime_ = time; }
    // Tests that wait for the warning run it at the normal priority: at the lowest, it gets no
    // time on a machine whose cores are busy (a test suite's other processes, say).
    void setWarningAtLowestPriority(bool on) { warnIdle_ = on; }

private:
    enum class Purpose { Hint, Finish, Warn };
    struct Reply {
        std::uint64_t request = 0;
        solver::Answer answer;
        std::vector<solver::Position> along; // Winnable: the position before each move
        int undosToWin = 0;                  // Lost: see verdictTitle
        // A lost game's verdict comes first without the way back, whose search may take a while
        // at the lowest priority; the search's last reply is final.
        bool final = true;
    };

    solver::Position currentPosition() const;
    void ask(Purpose purpose);
    void answered(const Reply& reply);
    // The rest of the cached winning line from the position, empty when it does not pass there.
    std::vector<solver::Move> cachedLine(const solver::Position& position) const;
    void act(Purpose purpose, const solver::Answer& answer, int undosToWin, bool final);
    void showWarning(const std::string& title, std::uint64_t request);
    void warnAfter(std::chrono::milliseconds ownTitle);
    void showHint(solver::Move move);
    void playLine(const std::vector<solver::Move>& line);

    engine::Game& game_;
    MoveAnimations& animations_;
    BoardView& board_;
    replay::ReplayDriver& driver_;
    std::function<bool()> ending_;
    solver::Budget budget_{.time = kSearchTime};
    std::chrono::milliseconds wayBackTime_ = kWayBackTime;
    bool warnIdle_ = true;

    // The search in progress: its number (answers of other numbers are dropped), what it is for
    // and the position and board it started from.
    std::jthread worker_;
    std::uint64_t request_ = 0;
    bool searching_ = false;
    Purpose purpose_ = Purpose::Hint;
    solver::Position searched_;
    std::uint64_t searchedGeneration_ = 0;
    bool lossWarning_ = true;
    std::uint64_t warnToken_ = 0; // a warning waiting to be shown holds the token of its time
    // The earliest moment a warning may replace the move's own title text.
    std::chrono::steady_clock::time_point warnNotBefore_{};

    // The last winning line found and the position before each of its moves, so that a player
    // who follows it gets the next move without a search.
    std::vector<solver::Move> cachedLine_;
    std::vector<solver::Position> cachedAlong_;
};

} // namespace ui
