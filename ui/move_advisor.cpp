// The hint, "finish the game" and the loss warning: searches off the window's thread, answers
// back on it.
#include "move_advisor.h"

#include "replay/replay_driver.h"
#include "ui/board_view.h"
#include "ui/move_animations.h"
#include "ui/ui_texts.h"

#include <QMetaObject>
#include <QString>
#include <QTimer>

#include <pthread.h>
#include <sched.h>

#include <utility>

namespace ui {

namespace {

QString lostReason(const solver::Answer& answer) {
    namespace t = texts;
    switch (answer.reason) {
    case solver::Reason::HundredRemoved:
        return t::translated(t::kLostHundredRemoved);
    case solver::Reason::NoFinishingPair:
        return t::translated(t::kLostNoFinishingPair);
    case solver::Reason::HundredTooLate:
        return t::translated(t::kLostHundredTooLate);
    case solver::Reason::HundredStranded:
        return t::translated(t::kLostHundredStranded);
    case solver::Reason::TileUnremovable:
        return t::translated(t::kLostTileUnremovable).arg(answer.tile);
    case solver::Reason::TooManyForHundred:
        return t::translated(t::kLostTooManyForHundred);
    case solver::Reason::NoRemovalOrder:
        return t::translated(t::kLostNoRemovalOrder);
    case solver::Reason::NoWinningLine:
        return t::translated(t::kLostNoWinningLine);
    case solver::Reason::None:
        break;
    }
    return {};
}

} // namespace

std::string verdictTitle(const solver::Answer& answer, bool undoable, int undosToWin) {
    if (answer.verdict == solver::Verdict::Lost) {
        const QString reason = lostReason(answer);
        if (!reason.isEmpty()) {
            if (undoable && undosToWin > 0) {
                return texts::translated(texts::kGameLostWayBack)
                    .arg(reason)
                    .arg(undosToWin)
                    .toStdString();
            }
            const char* pattern = undoable ? texts::kGameLostUndo : texts::kGameLost;
            return texts::translated(pattern).arg(reason).toStdString();
        }
    }
    return texts::translated(texts::kNoLineFound).toStdString();
}

std::vector<solver::Position> positionsBack(const engine::Game& game) {
    engine::Board board = game.board;
    engine::GameState state = game.state;
    std::vector<solver::Position> back;
    back.reserve(game.history.done.size());
    for (auto record = game.history.done.rbegin(); record != game.history.done.rend(); ++record) {
        engine::revertMove(board, state, *record);
        back.push_back(solver::positionOf(board, state));
    }
    return back;
}

int undosToWinnable(const std::vector<solver::Position>& back, std::chrono::milliseconds total,
                    const solver::Budget& each, std::stop_token stop) {
    const auto deadline = std::chrono::steady_clock::now() + total;
    for (std::size_t k = 0; k < back.size(); ++k) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || stop.stop_requested()) {
            return 0;
        }
        solver::Budget budget = each;
        budget.time = std::min(each.time, left);
        if (solver::solve(back[k], budget, stop).verdict == solver::Verdict::Winnable) {
            return static_cast<int>(k) + 1;
        }
    }
    return 0;
}

MoveAdvisor::MoveAdvisor(engine::Game& game, MoveAnimations& animations, BoardView& board,
                         replay::ReplayDriver& driver, std::function<bool()> ending)
    : game_(game), animations_(animations), board_(board), driver_(driver),
      ending_(std::move(ending)) {}

MoveAdvisor::~MoveAdvisor() {
    // The worker posts to this object; it is stopped and joined before the object goes, and
    // a reply it posted meanwhile is dropped with the object's pending events.
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

bool MoveAdvisor::available() const {
    return !ending_() && !game_.replayActive && !game_.state.busy &&
           driver_.state() == replay::ReplayState::Idle;
}

solver::Position MoveAdvisor::currentPosition() const {
    return solver::positionOf(game_.board, game_.state);
}

void MoveAdvisor::hint() {
    ask(Purpose::Hint);
}

void MoveAdvisor::finish() {
    ask(Purpose::Finish);
}

void MoveAdvisor::moveMade() {
    // A removal's flash has shown the move's text; a swap that removed nothing keeps its text
    // in the title for a moment first.
    const bool removed = !game_.history.done.empty() && game_.history.done.back().removed;
    warnAfter(removed ? std::chrono::milliseconds(0) : kOwnTitleTime);
}

void MoveAdvisor::undoneOrRedone() {
    warnAfter(kOwnTitleTime);
}

void MoveAdvisor::dropWarning() {
    ++warnToken_;
    if (searching_ && purpose_ == Purpose::Warn) {
        cancel();
    }
}

void MoveAdvisor::warnAfter(std::chrono::milliseconds ownTitle) {
    if (!lossWarning_ || game_.replayActive || game_.finishActive) {
        return;
    }
    warnNotBefore_ = std::chrono::steady_clock::now() + ownTitle;
    ask(Purpose::Warn);
}

void MoveAdvisor::cancel() {
    // The thread is joined when the next search starts or at the end: a stopped search ends
    // within milliseconds, and nobody waits for it here.
    if (worker_.joinable()) {
        worker_.request_stop();
    }
    searching_ = false;
}

void MoveAdvisor::ask(Purpose purpose) {
    // Also checked here: a command runs queued, after the menu that offered it has closed.
    if (!available()) {
        return;
    }
    const solver::Position position = currentPosition();
    if (std::vector<solver::Move> line = cachedLine(position); !line.empty()) {
        cancel();
        solver::Answer answer;
        answer.verdict = solver::Verdict::Winnable;
        answer.line = std::move(line);
        act(purpose, answer, 0, true);
        return;
    }
    if (purpose != Purpose::Warn) {
        game_.view.setTitle(texts::translated(texts::kSearching).toStdString());
    }
    // The search under way answers the latest command, unless it is the warning's, which runs
    // at the lowest priority: a command the player waits for gets a search of its own.
    if (searching_ && searched_ == position && searchedGeneration_ == game_.generation &&
        purpose_ != Purpose::Warn) {
        if (purpose != Purpose::Warn) {
            purpose_ = purpose;
        }
        return;
    }
    cancel();
    if (worker_.joinable()) {
        worker_.join(); // stopped within milliseconds: never two searches' memory at once
    }
    searching_ = true;
    purpose_ = purpose;
    searched_ = position;
    searchedGeneration_ = game_.generation;
    const std::uint64_t request = ++request_;
    const bool idle = purpose == Purpose::Warn && warnIdle_;
    worker_ = std::jthread([this, request, position, idle, back = positionsBack(game_),
                            budget = budget_, wayBack = wayBackTime_](std::stop_token stop) {
        if (idle) {
            // The warning is never worth a moment of the window's or the sound's time: the
            // thread runs only when a core has nothing else to do.
            sched_param param{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
        }
        // Queued to the window's thread; `this` outlives the thread (its destructor joins).
        const auto post = [this](Reply reply) {
            QMetaObject::invokeMethod(
                this, [this, reply = std::move(reply)] { answered(reply); }, Qt::QueuedConnection);
        };
        Reply reply;
        reply.request = request;
        reply.answer = solver::solve(position, budget, stop);
        if (reply.answer.verdict == solver::Verdict::Winnable) {
            reply.along = solver::positionsAlong(position, reply.answer.line);
        } else if (reply.answer.verdict == solver::Verdict::Lost && !back.empty() &&
                   !stop.stop_requested()) {
            Reply first = reply;
            first.final = false;
            post(std::move(first));
            reply.undosToWin = undosToWinnable(back, wayBack, budget, stop);
        }
        if (stop.stop_requested()) {
            return;
        }
        post(std::move(reply));
    });
}

void MoveAdvisor::answered(const Reply& reply) {
    if (reply.request != request_ || !searching_) {
        return; // cancelled meanwhile
    }
    if (reply.final) {
        searching_ = false;
        if (worker_.joinable()) {
            worker_.join(); // it has just posted this reply and is ending
        }
    }
    if (reply.answer.verdict == solver::Verdict::Winnable &&
        reply.along.size() == reply.answer.line.size()) {
        cachedLine_ = reply.answer.line;
        cachedAlong_ = reply.along;
    }
    // A stale answer is never shown: the position must be the one searched, on the same board.
    if (!available() || game_.generation != searchedGeneration_ || currentPosition() != searched_) {
        return;
    }
    act(purpose_, reply.answer, reply.undosToWin, reply.final);
}

std::vector<solver::Move> MoveAdvisor::cachedLine(const solver::Position& position) const {
    for (std::size_t k = 0; k < cachedAlong_.size(); ++k) {
        if (cachedAlong_[k] == position) {
            return {cachedLine_.begin() + static_cast<std::ptrdiff_t>(k), cachedLine_.end()};
        }
    }
    return {};
}

void MoveAdvisor::act(Purpose purpose, const solver::Answer& answer, int undosToWin, bool final) {
    // Until the way back is known, the loss is said in the plain words.
    const bool undoable = final && !game_.history.done.empty();
    if (purpose == Purpose::Warn) {
        if (answer.verdict == solver::Verdict::Lost && lossWarning_) {
            showWarning(verdictTitle(answer, undoable, undosToWin), request_);
        }
        return;
    }
    if (purpose == Purpose::Hint && final) {
        game_.help.hints += 1;
    }
    if (answer.verdict != solver::Verdict::Winnable || answer.line.empty()) {
        game_.view.setTitle(verdictTitle(answer, undoable, undosToWin));
        return;
    }
    if (purpose == Purpose::Hint) {
        showHint(answer.line.front());
    } else {
        playLine(answer.line);
    }
}

void MoveAdvisor::showWarning(const std::string& title, std::uint64_t request) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
        warnNotBefore_ - std::chrono::steady_clock::now());
    if (wait.count() <= 0) {
        game_.view.setTitle(title);
        return;
    }
    // Shown later only if nothing has been asked or changed meanwhile.
    const solver::Position position = currentPosition();
    const std::uint64_t generation = game_.generation;
    const std::uint64_t token = warnToken_;
    QTimer::singleShot(wait, this, [this, title, request, token, position, generation] {
        if (request == request_ && token == warnToken_ && lossWarning_ && available() &&
            game_.generation == generation && currentPosition() == position) {
            game_.view.setTitle(title);
        }
    });
}

void MoveAdvisor::showHint(solver::Move move) {
    game_.view.setTitle(
        texts::translated(texts::kHint).arg(texts::utf8(solver::moveText(move))).toStdString());
    board_.markHint(engine::TileRef{move.first}, engine::TileRef{move.second});
    animations_.hintBlink(engine::TileRef{move.first}, engine::TileRef{move.second});
}

void MoveAdvisor::playLine(const std::vector<solver::Move>& line) {
    std::string script;
    for (const solver::Move move : line) {
        script += solver::moveText(move);
        script += "\r\n";
    }
    game_.view.setTitle(texts::defaultTitle());
    // The line's moves count as help; the flag goes with the replay, whatever ends it.
    game_.finishActive = true;
    driver_.startReplay(script, replay::ScriptForm::Script, replay::ReplayBoard::Current);
    game_.finishActive = false;
}

} // namespace ui
