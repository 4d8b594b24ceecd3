// The game on the set of tiles alone: a relaxation whose loss proves the real game lost.
#pragma once

#include "solver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace solver::detail {

enum class RelaxedResult { Won, Lost, GaveUp };

// Searches every order of removals from the position, where any two tiles of one component
// (see facts.cpp) may pair: the tile fewest pairs make first, restarting with new ties drawn from
// `seed` (the positions refuted stay refuted), until one search runs to its end. `spent` is asked
// at every position and ends the search (GaveUp) when it answers true; at most `maxBytes` are
// used for the positions already refuted.
// `finalPair`, when Won, receives the smaller tile of the pair that ends the relaxed game, and
// `plan` the tiles removed in order: x for a removal by a pair of other tiles (tile 100 by the
// final pair), -x for a removal of x by tile 100.
RelaxedResult solveRelaxed(const std::array<std::uint8_t, 100>& cells, int rest,
                           const std::function<bool()>& spent, std::size_t maxBytes,
                           int* finalPair = nullptr, std::vector<int>* plan = nullptr,
                           std::uint64_t seed = 1);

// A plan for a win of the relaxed game, found by building it backwards from its end (see
// relaxed.cpp), in the form of solveRelaxed's `plan`; false when `tries` random tries found none
// (which proves nothing).
bool planBackwards(const std::array<std::uint8_t, 100>& cells, int rest, std::uint64_t seed,
                   int tries, std::vector<int>& plan);

} // namespace solver::detail
