// The endgame search: a complete search of every position reachable from one of few tiles.
#pragma once

#include "solver.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace solver::detail {

// Positions of this many tiles or fewer are decided by the endgame search (its keys hold this
// many tiles).
inline constexpr int kEndgameSearchTiles = 16;

enum class EndgameResult {
    Won,            // `line` wins
    Lost,           // every position reachable, swaps included, has been visited: no line wins
    NoRemovalOrder, // the game on the set of tiles (relaxed.h) is lost from the position itself
    GaveUp,         // `spent` answered true, or the memory ran out
};

// Searches every position reachable from `position` (at most kEndgameSearchTiles tiles) for a
// line that wins. `spent` is asked at every position and ends the search when it answers true;
// at most `maxBytes` are used for the positions visited, the search's path and the relaxed
// game's answers. `relaxedNodes` bounds the relaxed game's search at the start.
EndgameResult solveEndgame(const Position& position, const std::function<bool()>& spent,
                           std::size_t maxBytes, std::uint64_t relaxedNodes,
                           std::vector<Move>& line);

// Looks for a winning line from `position` (at most kEndgameSearchTiles tiles) among the
// removals that swaps which remove nothing can lead to, breadth first among the arrangements
// and depth first among the removals; not complete, so its failure proves nothing. `spent` is
// asked at every arrangement visited; at most `maxBytes` are used. True with `line`, every move
// of which a player can make; the caller plays it through the rules.
bool findEndgameWin(const Position& position, const std::function<bool()>& spent,
                    std::size_t maxBytes, std::vector<Move>& line);

} // namespace solver::detail
