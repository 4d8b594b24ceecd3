// The depth-first search over the board's moves, without recursion, in two modes: guided (moves
// that remove a tile, best first by the weights below, restarts with new ties, failures
// remembered by hash) and complete (every move, swaps included, each position entered once and
// stored exactly, so that running out of positions proves the position lost). The reserve and
// the routed searches hand their last tiles to the complete one.
#pragma once

#include "budget.h"
#include "state.h"
#include "tables.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace solver::detail {

enum class SearchResult { Won, Exhausted, Halted };

// Priorities of the guided and the complete search's moves (see collectMoves in search.cpp),
// chosen by measurement (the benchmark's solver figures).
struct GuidedWeights {
    static constexpr std::int64_t kFinalPair = std::int64_t{1} << 40; // the winning move first
    static constexpr std::int64_t kSwap = -(std::int64_t{1} << 40);   // swaps after all removals
    static constexpr std::int64_t kPerResult = 1'000;      // per unit of the tile removed
    static constexpr std::int64_t kUnproducible = 40'000;  // removes a tile no pair can make
    static constexpr std::int64_t kHundredWasted = 20'000; // tile 100 on a tile a pair can make
    static constexpr std::int64_t kFinalCandidate = 3'000; // removes a tile of a possible last pair
    static constexpr std::int64_t kPerStranded = 30'000;   // per tile left alone in its lines
};

// Search settings, chosen by measurement (the benchmark's solver figures).
inline constexpr int kEndgameTiles = 14;  // from here on a small complete search takes over
inline constexpr int kCompleteTiles = 30; // above this the complete search is hopeless
inline constexpr std::size_t kAnySwaps = ~std::size_t{0};

// A complete search from `s` over lines with at most `swapLimit` swaps that remove nothing
// (kAnySwaps: any number; a limited search proves nothing when it fails), within `nodes` nodes
// (0: no limit) and `maxBytes` of memory. Won leaves the line in `line`; Exhausted is a proof
// only with kAnySwaps. `s` is as it was when it returns.
SearchResult complete(State& s, Limits& limits, std::uint64_t seed, std::uint64_t nodes,
                      std::size_t maxBytes, std::size_t swapLimit, std::vector<Move>& line);

// Settles a small position: lines of removals only first (so that a line without swaps is found
// where there is one), then lines with a few swaps, each pass within `passNodes`, then every
// line within `finalNodes` (0: no limit), which proves the position lost when it runs out.
SearchResult settle(State& s, Limits& limits, std::uint64_t seed, std::uint64_t passNodes,
                    std::uint64_t finalNodes, std::vector<Move>& line);

// The guided search with restarts from `position` until the budget falls to its share (none
// above kCompleteTiles tiles, when the complete search could not follow): true with the line
// when one wins. Each restart aims at a final pair, every other one at `relaxedPair` (the
// relaxed game's own, 0 for none) while it can still be; `failed` may be null.
bool guidedSearch(const Position& position, Limits& limits, FailedTable* failed, std::uint64_t seed,
                  int relaxedPair, std::vector<Move>& line);

} // namespace solver::detail
