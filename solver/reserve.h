// The search that keeps a finishing reserve aside: tile 100 and the multiples of 10 of its line,
// which can clear themselves down to the final pair, while the other tiles are removed.
#pragma once

#include "budget.h"
#include "state.h"
#include "tables.h"

#include <cstdint>
#include <vector>

namespace solver::detail {

// Priorities of the reserve search's moves, chosen by measurement (nodes to a win from the fresh
// board).
struct ReserveWeights {
    static constexpr std::int64_t kMixed = 20'000;        // a move that picks a reserve tile
    static constexpr std::int64_t kPerMaker = 2'000;      // per pair that can still make the result
    static constexpr std::int64_t kPerStranded = 100'000; // per tile left alone in its lines
};

// Restarts of the reserve search from `s` (as it was again when it returns) while the budget
// allows its share: true with the winning line in `line`. False at once when the position has
// no reserve.
bool reserveSearch(State& s, Limits& limits, FailedTable& failed, std::uint64_t seed,
                   std::vector<Move>& line);

} // namespace solver::detail
