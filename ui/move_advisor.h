// The hint and "finish the game": the solver asked on a worker thread, its answer shown in the
// title bar, blinked on the board, or played through the replay driver on the current game.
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

class MoveAnimations;

// The title text of a solver's verdict that is not a win: the game lost, with its reason, or
// no way found for now.
std::string verdictTitle(const solver::Answer& answer);

class MoveAdvisor : public QObject {
    Q_OBJECT
public:
    // `ending` tells when the program is ending: nothing is searched or shown from then on.
    MoveAdvisor(engine::Game& game, MoveAnimations& animations, replay::ReplayDriver& driver,
                std::function<bool()> ending);
    // Stops a running search and waits for its thread, which ends within a few milliseconds.
    ~MoveAdvisor() override;

    // "提示": the next move of a winning line, blinked and named in the title bar.
    void hint();
    // "演示余下走法": the winning line played on the current game through the replay driver.
    void finish();
    // Whether the two commands may run now: not during a replay or a move, nor at the end.
    bool available() const;

    // Stops the running search: its answer is never shown. Every change of the position (a
    // move, a new game, a replay) and the program's end call it.
    void cancel();
    bool searching() const { return searching_; }

    // The budget of every search: a second by default. Tests on slow (sanitised) builds give
    // more time, so that a search they expect to succeed does not run out of it.
    static constexpr std::chrono::milliseconds kSearchTime{1000};
    void setBudget(const solver::Budget& budget) { budget_ = budget; }

private:
    enum class Purpose { Hint, Finish };
    struct Reply {
        std::uint64_t request = 0;
        solver::Answer answer;
        std::vector<solver::Position> along; // Winnable: the position before each move
    };

    solver::Position currentPosition() const;
    void ask(Purpose purpose);
    void answered(const Reply& reply);
    // The rest of the cached winning line from the position, empty when it does not pass there.
    std::vector<solver::Move> cachedLine(const solver::Position& position) const;
    void act(Purpose purpose, const solver::Answer& answer);
    void showHint(solver::Move move);
    void playLine(const std::vector<solver::Move>& line);

    engine::Game& game_;
    MoveAnimations& animations_;
    replay::ReplayDriver& driver_;
    std::function<bool()> ending_;
    solver::Budget budget_{.time = kSearchTime};

    // The search in progress: its number (answers of other numbers are dropped), what it is for
    // and the position and board it started from.
    std::jthread worker_;
    std::uint64_t request_ = 0;
    bool searching_ = false;
    Purpose purpose_ = Purpose::Hint;
    solver::Position searched_;
    std::uint64_t searchedGeneration_ = 0;

    // The last winning line found and the position before each of its moves, so that a player
    // who follows it gets the next move without a search.
    std::vector<solver::Move> cachedLine_;
    std::vector<solver::Position> cachedAlong_;
};

} // namespace ui
