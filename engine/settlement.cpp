// The settlement report, duration formatting and the new-game reset.
#include "game.h"
#include "texts.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {

// "%.13g" in the C locale, whatever the process locale is.
std::string formatNumber(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
    return std::string(buffer, result.ptr);
}

// A value "reaches" a threshold when it is at most 1e-7 below it.
bool reaches(double value, double threshold) {
    return value - threshold >= -0.0000001;
}

// Eight decimal places, halves away from zero.
double round8(double value) {
    if (value == 0.0) {
        return 0.0;
    }
    double integral = 0.0;
    const double fraction = std::modf(std::fabs(value) * 1e8 + 1e-12, &integral);
    if (fraction >= 0.5) {
        integral += 1.0;
    }
    const double magnitude = integral / 1e8;
    return value < 0 ? -magnitude : magnitude;
}

} // namespace

std::string formatDuration(double ms) {
    using texts::TextId;
    if (!reaches(ms, 1000)) {
        return texts::format(TextId::Milliseconds, {formatNumber(ms)});
    }
    struct Rung {
        double divisor;
        double limit; // the next unit starts where the value reaches this
        TextId unit;
    };
    static constexpr Rung ladder[] = {
        {1000, 60, TextId::Seconds},
        {60, 60, TextId::Minutes},
        {60, 24, TextId::Hours},
        {24, 7, TextId::Days},
        {7, 4.285714285714286, TextId::Weeks},
        {4.285714285714286, 3, TextId::Months},
        {3, 4, TextId::Quarters},
        {4, 0, TextId::Years},
    };
    double value = ms;
    for (const Rung& rung : ladder) {
        value /= rung.divisor;
        if (rung.limit == 0 || !reaches(value, rung.limit)) {
            return texts::format(rung.unit, {formatNumber(round8(value))});
        }
    }
    return {}; // not reached: the last rung always answers
}

std::string settlementReport(const GameCounters& c, int tilesLeft, double elapsedMs) {
    using texts::TextId;
    const std::string average = c.tilesRemoved == 0 ? texts::text(TextId::NoAverage)
                                                    : formatDuration(elapsedMs / c.tilesRemoved);
    std::string text =
        texts::format(TextId::Report, {std::to_string(c.steps), std::to_string(c.eliminatingSteps),
                                       std::to_string(c.tilesRemoved), std::to_string(tilesLeft),
                                       formatDuration(elapsedMs), average});
    if (c.tilesRemoved == 100) {
        text += "\r\n\r\n" + texts::text(TextId::VictoryLine);
    }
    return text;
}

std::string settlementReport(const GameCounters& c, int tilesLeft, double elapsedMs,
                             const HelpUsed& help) {
    std::string text = settlementReport(c, tilesLeft, elapsedMs);
    if (help.any()) {
        text += "\r\n\r\n" + texts::format(texts::TextId::HelpLine,
                                           {std::to_string(help.undos), std::to_string(help.hints),
                                            std::to_string(help.finishMoves)});
    }
    return text;
}

namespace {

// The reset of newGame, without telling the view that the game ended.
void resetBoard(Game& game);

} // namespace

void settle(Game& game) {
    const std::uint64_t generation = game.generation;
    const GameState& s = game.state;
    game.view.gameEnding(GameEnd::Settled);
    const double elapsed =
        s.startTime == 0 ? 0.0 : static_cast<double>(game.clock.uptimeMs() - s.startTime);
    game.settling = true;
    game.view.showInfo(settlementReport(s.counters, game.board.tileCount(), elapsed, game.help));
    game.settling = false;
    // Someone else replaced the board while the report was open: that was the new game.
    if (game.generation != generation) {
        return;
    }
    resetBoard(game);
}

void newGame(Game& game) {
    if (game.state.startTime != 0) {
        game.view.gameEnding(GameEnd::Replaced);
    }
    resetBoard(game);
}

namespace {

void resetBoard(Game& game) {
    const std::uint64_t generation = ++game.generation;
    GameState& s = game.state;
    // Every reference into the old board ends now, and tile input waits until the new board
    // stands (a move that was in progress sees the new generation and stops).
    s.firstPick.reset();
    s.disabledTile.reset();
    s.busy = true;
    game.history = {};
    game.help = {};
    for (int n = 1; n <= kTileCount; ++n) {
        if (const auto t = game.board.findTile(n)) {
            game.board.removeTile(*t);
            game.view.destroyTile(*t);
            game.view.pumpEvents();
            if (game.generation != generation) {
                return; // a newer reset took over and finished the job
            }
        }
    }
    game.board.buildBoard();
    s.hundredCooldown = 3;
    game.view.rebuildWindow();
    if (game.generation != generation) {
        return;
    }
    s.startTime = 0;
    game.view.setSettleEnabled(false);
    s.counters = {};
    s.firstPick.reset();
    s.disabledTile.reset();
    s.busy = false;
    game.view.pastChanged();
}

} // namespace

void confirmNewGame(Game& game) {
    if (game.view.askOkCancel(texts::text(texts::TextId::ConfirmNewGame))) {
        newGame(game);
    }
}

void abandonGame(Game& game) {
    ++game.generation;
    game.state.busy = false;
    game.state.firstPick.reset();
}

} // namespace engine
