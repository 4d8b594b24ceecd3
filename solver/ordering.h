// The searches' move ordering, shared by all of them: a scored move, the best-first order (the
// highest score first, ties by the tiles' numbers, so that the order is the same everywhere),
// what a removal strands, and the pairs a line may aim to end with.
#pragma once

#include "facts.h"
#include "state.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace solver::detail {

// A move a search may try, with its priority.
struct Candidate {
    int p = 0;
    int q = 0;
    bool removes = false;
    std::int64_t score = 0;
};

// The best-first order: a strict total order on moves of distinct pairs.
inline bool better(const Candidate& x, const Candidate& y) {
    return x.score != y.score ? x.score > y.score : (x.p != y.p ? x.p < y.p : x.q < y.q);
}

// All the moves, best first.
inline void sortBest(std::vector<Candidate>& moves) {
    std::sort(moves.begin(), moves.end(), better);
}

// Brings the best of moves[i..] to moves[i]: for a search that seldom tries more than the first
// few of a node's moves, picking each when its turn comes is cheaper than sorting them all, and
// gives the same order.
inline void bringBest(std::vector<Candidate>& moves, std::size_t i) {
    auto best = moves.begin() + static_cast<std::ptrdiff_t>(i);
    for (auto it = best + 1; it != moves.end(); ++it) {
        if (better(*it, *best)) {
            best = it;
        }
    }
    std::iter_swap(moves.begin() + static_cast<std::ptrdiff_t>(i), best);
}

// The moves of each depth of a recursive search, kept for reuse. A deque, so that a deeper
// level's new buffer never moves the buffers that the levels above it are still walking through.
class MoveBuffers {
public:
    // The buffer of `depth`, emptied.
    std::vector<Candidate>& at(std::size_t depth) {
        while (buffers_.size() <= depth) {
            buffers_.emplace_back();
        }
        std::vector<Candidate>& moves = buffers_[depth];
        moves.clear();
        return moves;
    }

private:
    std::deque<std::vector<Candidate>> buffers_;
};

// How many tiles stand in each row and column.
struct Lines {
    std::array<int, 10> rows{};
    std::array<int, 10> columns{};
    explicit Lines(const State& s) {
        for (int c = 0; c < 100; ++c) {
            if (s.cell[static_cast<std::size_t>(c)] != 0) {
                ++rows[static_cast<std::size_t>(c / 10)];
                ++columns[static_cast<std::size_t>(c % 10)];
            }
        }
    }
};

// Tiles that removing the tile in `cell` leaves alone in their row and column for good.
inline int strandedBy(const State& s, const Lines& lines, int cell) {
    const int row = cell / 10;
    const int column = cell % 10;
    int stranded = 0;
    if (lines.rows[static_cast<std::size_t>(row)] == 2) {
        for (int c = row * 10; c < row * 10 + 10; ++c) {
            if (c != cell && s.cell[static_cast<std::size_t>(c)] != 0 &&
                lines.columns[static_cast<std::size_t>(c % 10)] == 1) {
                ++stranded;
            }
        }
    }
    if (lines.columns[static_cast<std::size_t>(column)] == 2) {
        for (int c = column; c < 100; c += 10) {
            if (c != cell && s.cell[static_cast<std::size_t>(c)] != 0 &&
                lines.rows[static_cast<std::size_t>(c / 10)] == 1) {
                ++stranded;
            }
        }
    }
    return stranded;
}

// The smaller tile b of each pair b, 100 - b that can still be the final pair, lowest first.
std::vector<int> finalPairs(const Analysis& a);

// A restart aims at one of the kTargetChoice lowest final pairs, drawn from `seed`; 0 when
// there is none (the seed is then left as it is).
inline constexpr std::size_t kTargetChoice = 3;
int drawTarget(const std::vector<int>& pairs, std::uint64_t& seed);

} // namespace solver::detail
