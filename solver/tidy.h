// Winning lines without wasted moves: loops cut out and swaps that nothing needs dropped.
#pragma once

#include "solver.h"

#include <vector>

namespace solver::detail {

// The line with every stretch that comes back to a position it passed cut out, so that no
// position is passed twice. The line is returned unchanged when the rules refuse a move of it.
std::vector<Move> withoutLoops(const Position& start, const std::vector<Move>& line);

// The winning line with its loops cut out and, from the first move on, each swap that removes
// nothing dropped when the line still wins without it. Never longer than the line, never
// passing a position twice, and winning whenever the line wins; unchanged when it does not.
std::vector<Move> tidyLine(const Position& start, const std::vector<Move>& line);

} // namespace solver::detail
