// The hint and "finish the game": searches off the window's thread, answers back on it.
#include "move_advisor.h"

#include "replay/replay_driver.h"
#include "ui/move_animations.h"
#include "ui/ui_texts.h"

#include <QMetaObject>
#include <QString>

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

std::string verdictTitle(const solver::Answer& answer) {
    if (answer.verdict == solver::Verdict::Lost) {
        const QString reason = lostReason(answer);
        if (!reason.isEmpty()) {
            return texts::translated(texts::kGameLost).arg(reason).toStdString();
        }
    }
    return texts::translated(texts::kNoLineFound).toStdString();
}

MoveAdvisor::MoveAdvisor(engine::Game& game, MoveAnimations& animations,
                         replay::ReplayDriver& driver, std::function<bool()> ending)
    : game_(game), animations_(animations), driver_(driver), ending_(std::move(ending)) {}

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
        act(purpose, answer);
        return;
    }
    game_.view.setTitle(texts::translated(texts::kSearching).toStdString());
    if (searching_ && searched_ == position && searchedGeneration_ == game_.generation) {
        purpose_ = purpose; // the search under way answers the latest command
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
    worker_ = std::jthread([this, request, position, budget = budget_](std::stop_token stop) {
        Reply reply;
        reply.request = request;
        reply.answer = solver::solve(position, budget, stop);
        if (reply.answer.verdict == solver::Verdict::Winnable) {
            reply.along = solver::positionsAlong(position, reply.answer.line);
        }
        if (stop.stop_requested()) {
            return;
        }
        // Queued to the window's thread; `this` outlives the thread (its destructor joins).
        QMetaObject::invokeMethod(
            this, [this, reply = std::move(reply)] { answered(reply); }, Qt::QueuedConnection);
    });
}

void MoveAdvisor::answered(const Reply& reply) {
    if (reply.request != request_ || !searching_) {
        return; // cancelled meanwhile
    }
    searching_ = false;
    if (worker_.joinable()) {
        worker_.join(); // it has just posted this reply and is ending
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
    act(purpose_, reply.answer);
}

std::vector<solver::Move> MoveAdvisor::cachedLine(const solver::Position& position) const {
    for (std::size_t k = 0; k < cachedAlong_.size(); ++k) {
        if (cachedAlong_[k] == position) {
            return {cachedLine_.begin() + static_cast<std::ptrdiff_t>(k), cachedLine_.end()};
        }
    }
    return {};
}

void MoveAdvisor::act(Purpose purpose, const solver::Answer& answer) {
    if (answer.verdict != solver::Verdict::Winnable || answer.line.empty()) {
        game_.view.setTitle(verdictTitle(answer));
        return;
    }
    if (purpose == Purpose::Hint) {
        showHint(answer.line.front());
    } else {
        playLine(answer.line);
    }
}

void MoveAdvisor::showHint(solver::Move move) {
    game_.view.setTitle(
        texts::translated(texts::kHint).arg(texts::utf8(solver::moveText(move))).toStdString());
    animations_.hintBlink(engine::TileRef{move.first}, engine::TileRef{move.second});
}

void MoveAdvisor::playLine(const std::vector<solver::Move>& line) {
    std::string script;
    for (const solver::Move move : line) {
        script += solver::moveText(move);
        script += "\r\n";
    }
    game_.view.setTitle(texts::defaultTitle());
    driver_.startReplay(script, replay::ScriptForm::Script, replay::ReplayBoard::Current);
}

} // namespace ui
