// The solver's phases, in order: on 16 tiles or fewer, the endgame search (endgame.cpp), which
// decides the position unless its budget or memory runs out, and the endgame's search for a win
// among the removals that free swaps lead to (endgame.cpp); then the reserve search (reserve.h),
// which keeps a finishing reserve of multiples of 10 aside; then the routed search (routed.h),
// which plays plans of the game on the set of tiles with pairs brought together by free swaps;
// then the relaxed game's search (whose loss proves the position lost), the guided depth-first
// search with restarts and the complete search (search.h), swaps included, which proves a
// position lost when it runs out of positions.
#include "solver.h"

#include "budget.h"
#include "endgame.h"
#include "facts.h"
#include "relaxed.h"
#include "reserve.h"
#include "routed.h"
#include "search.h"
#include "state.h"
#include "tables.h"
#include "tidy.h"

#include <cassert>
#include <functional>
#include <memory>
#include <utility>

namespace solver {

using namespace detail;

namespace {

// Search settings, chosen by measurement (the benchmark's solver figures).
constexpr double kRelaxedShare = 0.3; // the relaxed game stops with 30 % of the budget left
constexpr std::uint64_t kRelaxedNodes = 200'000;
constexpr int kRelaxedTiles = 40;
constexpr std::size_t kRelaxedBytes = 32u << 20;
constexpr std::uint64_t kRootPassNodes = 200'000; // per limited pass of the root's complete search
constexpr double kEndgameFirstShare = 0.98; // the endgame search's first pass stops at 98 % left
constexpr double kEndgameWinShare = 0.2;    // the search for an endgame's win, at 20 % left

} // namespace

Answer solve(const Position& position, const Budget& budget, std::stop_token stop) {
    Answer answer;
    Limits limits(budget, std::move(stop));
    auto finish = [&](Answer& a) -> Answer {
        a.nodes = limits.used();
        a.cancelled = a.cancelled || limits.cancelled();
        a.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - limits.start());
        return a;
    };
    auto winning = [&](std::vector<Move>& line) {
        // Loops and swaps that nothing needs are cut from the line; it is reported only once
        // the game's own rules have played it to the final pair.
        if (std::vector<Move> tidy = tidyLine(position, line); lineWins(position, tidy)) {
            line = std::move(tidy);
        } else if (!lineWins(position, line)) {
            assert(!"the solver found a line that the rules do not win");
            return false;
        } else {
            assert(!"tidying a winning line lost the win");
        }
        answer.verdict = Verdict::Winnable;
        answer.line = std::move(line);
        return true;
    };

    if (!position.valid()) {
        return finish(answer);
    }
    if (limits.stopRequested()) {
        answer.cancelled = true;
        return finish(answer);
    }
    const Analysis a = analyse(position.cells, position.hundredRest);
    if (a.reason != Reason::None) {
        answer.verdict = Verdict::Lost;
        answer.reason = a.reason;
        answer.tile = a.tile;
        return finish(answer);
    }

    // Few tiles: the endgame search decides, first within a share of the budget (most are
    // settled in milliseconds), and after the routed search, which finds some wins sooner, with
    // the rest. True when it answered.
    const auto endgame = [&](double share) {
        if (position.tileCount() > kEndgameSearchTiles || limits.out()) {
            return false;
        }
        const std::function<bool()> spent = [&] {
            return limits.spent() || (share > 0 && limits.left() < share);
        };
        std::vector<Move> endLine;
        switch (solveEndgame(position, spent, kExactBytes, kRelaxedNodes, endLine)) {
        case EndgameResult::Won:
            return winning(endLine);
        case EndgameResult::Lost:
            answer.verdict = Verdict::Lost;
            answer.reason = Reason::NoWinningLine;
            return true;
        case EndgameResult::NoRemovalOrder:
            answer.verdict = Verdict::Lost;
            answer.reason = Reason::NoRemovalOrder;
            return true;
        case EndgameResult::GaveUp:
            break;
        }
        return false;
    };
    if (endgame(kEndgameFirstShare)) {
        return finish(answer);
    }
    // Then a search for a win among the removals that free swaps lead to, which wins most of the
    // endgames of 16 tiles that the complete search cannot run out of.
    if (position.tileCount() <= kEndgameSearchTiles && !limits.out()) {
        const std::function<bool()> spent = [&] {
            return limits.spent() || limits.left() < kEndgameWinShare;
        };
        std::vector<Move> winLine;
        if (findEndgameWin(position, spent, kExactBytes, winLine) && winning(winLine)) {
            return finish(answer);
        }
    }

    int relaxedPair = 0; // the relaxed game's final pair, once it has been played
    std::vector<Move> line;
    State s(position);
    std::unique_ptr<FailedTable> failed;
    if (s.count > kEndgameTiles) {
        failed = std::make_unique<FailedTable>();
        // First the search that keeps a finishing reserve aside, while there is one.
        if (reserveSearch(s, limits, *failed, budget.seed, line) && winning(line)) {
            return finish(answer);
        }
    }
    if (s.count > kRoutedEndgame) {
        if (!failed) {
            failed = std::make_unique<FailedTable>();
        }
        // Then removals by pairs brought together by free swaps, each restart aiming at one of
        // the lowest final pairs (the position's own analysis above: nothing has moved since).
        if (routedSearch(s, a, limits, *failed, budget.seed, line) && winning(line)) {
            return finish(answer);
        }
    }
    if (endgame(0.0)) {
        return finish(answer);
    }
    // The game on the set of tiles alone: its loss is a proof, its win names a pair to aim at.
    // Above kRelaxedTiles tiles it has never settled anything within a second.
    if (position.tileCount() <= kRelaxedTiles) {
        const std::uint64_t stopAt = limits.used() + kRelaxedNodes;
        const std::function<bool()> spent = [&] {
            return limits.spent() || limits.used() >= stopAt || limits.left() < kRelaxedShare;
        };
        const auto relaxed =
            solveRelaxed(position.cells, position.hundredRest, spent, kRelaxedBytes, &relaxedPair);
        if (relaxed == RelaxedResult::Lost) {
            answer.verdict = Verdict::Lost;
            answer.reason = Reason::NoRemovalOrder;
            return finish(answer);
        }
    }

    if (s.count > kEndgameTiles) {
        // The guided search first, for about half of the budget; small positions go straight to
        // the complete search, which settles them either way.
        if (guidedSearch(position, limits, failed.get(), budget.seed, relaxedPair, line) &&
            winning(line)) {
            return finish(answer);
        }
    }
    if (!limits.out()) {
        switch (settle(s, limits, budget.seed, kRootPassNodes, 0, line)) {
        case SearchResult::Won:
            winning(line);
            break;
        case SearchResult::Exhausted:
            answer.verdict = Verdict::Lost;
            answer.reason = Reason::NoWinningLine;
            break;
        case SearchResult::Halted:
            break;
        }
    }
    return finish(answer);
}

} // namespace solver
