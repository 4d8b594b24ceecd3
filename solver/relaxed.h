// The game on the set of tiles alone: a relaxation whose loss proves the real game lost.
#pragma once

#include "solver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace solver::detail {

enum class RelaxedResult { Won, Lost, GaveUp };

// Searches every order of removals from the position, where any two tiles of one component
// (see facts.cpp) may pair. `spent` is asked at every position and ends the search (GaveUp)
// when it answers true; at most `maxBytes` are used for the positions already refuted.
// `finalPair`, when Won, receives the smaller tile of the pair that ends the relaxed game.
RelaxedResult solveRelaxed(const std::array<std::uint8_t, 100>& cells, int rest,
                           const std::function<bool()>& spent, std::size_t maxBytes,
                           int* finalPair = nullptr);

} // namespace solver::detail
