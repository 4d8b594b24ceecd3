// Proven facts about lost positions, shared by the search and the public check.
#pragma once

#include "solver.h"

#include <array>
#include <bitset>
#include <cstdint>

namespace solver::detail {

// The tiles that can still meet in one line: each tile's component, and each component's tiles
// (bit v mod 100 for tile v).
struct Components {
    int count = 0;
    std::array<std::uint8_t, 101> of{};
    std::array<std::bitset<100>, 100> tiles{};
};

Components components(const std::array<std::uint8_t, 100>& cells);

// The tiles that some pair of other tiles (neither of them 100) in one component adds up to.
std::bitset<100> producible(const Components& comps);

struct Analysis {
    Reason reason = Reason::None;
    int tile = 0;
    int n = 0;
    std::bitset<100> unproducible;    // tiles only tile 100 or the final pair can remove
    std::bitset<100> finalCandidates; // tiles that can still be one of the final pair
    int hundredUsesNeeded = 0;
    int hundredUsesLeft = 0;
};

Analysis analyse(const std::array<std::uint8_t, 100>& cells, int rest);

} // namespace solver::detail
