// The position as a search changes it, move by move: the tiles' cells both ways, tile 100's rest
// and a Zobrist hash kept up to date, with a move applied and undone by the game's arithmetic
// (engine/move_rules.h).
#pragma once

#include "engine/move_rules.h"
#include "solver.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace solver::detail {

inline constexpr std::uint8_t kAbsent = 255;

// Zobrist keys: one per tile and cell, one per rest value.
struct Keys {
    std::array<std::array<std::uint64_t, 100>, 101> tileCell{};
    std::array<std::uint64_t, 4> rest{};
    Keys();
};

inline const Keys& keys() {
    static const Keys k;
    return k;
}

struct State {
    std::array<std::uint8_t, 100> cell{};
    std::array<std::uint8_t, 101> at{}; // cell of each tile, kAbsent when removed
    int count = 0;
    int rest = engine::kHundredRestMoves;
    std::uint64_t hash = 0;

    explicit State(const Position& p);
    bool has(int t) const { return at[static_cast<std::size_t>(t)] != kAbsent; }
    int removed() const { return engine::kTileCount - count; }
    int cellOf(int t) const { return at[static_cast<std::size_t>(t)]; }
    // Whether a player may pick the tile now: tile 100 only once it has rested.
    bool clickable(int t) const { return t != engine::kHundred || engine::hundredRested(rest); }
};

enum class Outcome { Swap, Removal, Win };

struct Undo {
    int p = 0;
    int q = 0;
    int removed = 0; // 0 when nothing was removed
    int removedCell = 0;
    int oldRest = 0;
};

// Inline, as the searches apply and undo a move at every node.
inline void swapTiles(State& s, int p, int q) {
    const auto& k = keys().tileCell;
    const int cp = s.cellOf(p);
    const int cq = s.cellOf(q);
    s.hash ^= k[static_cast<std::size_t>(p)][static_cast<std::size_t>(cp)] ^
              k[static_cast<std::size_t>(q)][static_cast<std::size_t>(cq)] ^
              k[static_cast<std::size_t>(p)][static_cast<std::size_t>(cq)] ^
              k[static_cast<std::size_t>(q)][static_cast<std::size_t>(cp)];
    s.cell[static_cast<std::size_t>(cp)] = static_cast<std::uint8_t>(q);
    s.cell[static_cast<std::size_t>(cq)] = static_cast<std::uint8_t>(p);
    s.at[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(cq);
    s.at[static_cast<std::size_t>(q)] = static_cast<std::uint8_t>(cp);
}

inline void setRest(State& s, int rest) {
    s.hash ^=
        keys().rest[static_cast<std::size_t>(s.rest)] ^ keys().rest[static_cast<std::size_t>(rest)];
    s.rest = rest;
}

// Plays the pair p, q (both on the board, in one line) as the game's rules do: the swap, then
// the removal of the tile the pair names, or the win on the final pair. `u` receives what
// undo() needs to take it back.
inline Outcome apply(State& s, int p, int q, Undo& u) {
    u = Undo{p, q, 0, 0, s.rest};
    swapTiles(s, p, q);
    const int r = engine::pairResult(p, q);
    if (engine::takesFinalPair(s.removed(), r)) {
        return Outcome::Win;
    }
    if (!s.has(r)) {
        return Outcome::Swap;
    }
    const int c = s.cellOf(r);
    s.hash ^= keys().tileCell[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    s.cell[static_cast<std::size_t>(c)] = 0;
    s.at[static_cast<std::size_t>(r)] = kAbsent;
    --s.count;
    u.removed = r;
    u.removedCell = c;
    // A removal with tile 100 starts its rest; any other counts towards its end.
    const bool hundred = p == engine::kHundred || q == engine::kHundred;
    setRest(s, hundred ? 0 : std::min(engine::kHundredRestMoves, s.rest + 1));
    return Outcome::Removal;
}

inline void undo(State& s, const Undo& u) {
    if (u.removed != 0) {
        s.cell[static_cast<std::size_t>(u.removedCell)] = static_cast<std::uint8_t>(u.removed);
        s.at[static_cast<std::size_t>(u.removed)] = static_cast<std::uint8_t>(u.removedCell);
        s.hash ^= keys().tileCell[static_cast<std::size_t>(u.removed)]
                                 [static_cast<std::size_t>(u.removedCell)];
        ++s.count;
        setRest(s, u.oldRest);
    }
    swapTiles(s, u.p, u.q);
}

} // namespace solver::detail
