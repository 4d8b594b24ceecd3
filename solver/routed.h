// The routed search: removals by any two tiles that can meet, brought into one line first by
// swaps that remove nothing, following plans of the game on the set of tiles.
#pragma once

#include "budget.h"
#include "facts.h"
#include "state.h"
#include "tables.h"

#include <cstdint>
#include <vector>

namespace solver::detail {

// Priorities of the routed search's moves, chosen by measurement (the benchmark's
// positions after k random moves).
struct RoutedWeights {
    static constexpr std::int64_t kPerMaker = 2'000; // per pair that can still make the result
    static constexpr std::int64_t kHundredOnUnmade = 40'000; // tile 100 on a tile no pair makes
    static constexpr std::int64_t kHundredWasted = 60'000;   // tile 100 on a tile a pair makes
    static constexpr std::int64_t kApart = 1'500;            // a pair that must be brought together
    static constexpr std::int64_t kPerStranded = 100'000;    // per tile left alone in its lines
};

// From this many tiles down the small complete search finishes the routed search's lines.
inline constexpr int kRoutedEndgame = 8;

// Restarts of the routed search from `s` (as it was again when it returns; `a` its analysis)
// while the budget allows its share, each aiming at one of the lowest final pairs: true with the
// winning line in `line`.
bool routedSearch(State& s, const Analysis& a, Limits& limits, FailedTable& failed,
                  std::uint64_t seed, std::vector<Move>& line);

} // namespace solver::detail
