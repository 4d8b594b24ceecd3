// What the solver's tests share: small positions, mid-game positions, a game on the rules alone
// and an exhaustive search through the rules to check the solver's answers against.
#pragma once

#include "solver/solver.h"

#include "solver/budget.h"
#include "solver/state.h"
#include "solver/tables.h"

#include "engine/null_view.h"
#include "replay/solutions.h"
#include "replay/step_script.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace solver_testing {

using solver::Budget;
using solver::Position;

// Puts each tile in a free cell of the board's 4 x 4 top left corner, drawn at random: small
// positions whose tiles meet often, for the comparisons with exhaustive searches.
template <typename Tiles>
inline void scatterInCorner(Position& p, const Tiles& tiles, std::mt19937_64& rng) {
    for (const int tile : tiles) {
        int cell = 0;
        do {
            cell = static_cast<int>(rng() % 4) * 10 + static_cast<int>(rng() % 4);
        } while (p.cells[static_cast<std::size_t>(cell)] != 0);
        p.cells[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(tile);
    }
}

// The tiles of a small position built backwards from a game's end, so that many can be won: the
// last three tiles {100, b, 100 - b}, the fourth-last (taken by tile 100), then tiles that two
// tiles already there (not 100) add up to, `size` to `size + spread - 1` tiles in all.
inline std::vector<int> builtBackwards(std::size_t size, std::size_t spread, std::mt19937_64& rng) {
    const int b = static_cast<int>(1 + rng() % 49);
    std::vector<int> tiles = {100, b, 100 - b};
    const auto absent = [&](int t) {
        return t != 0 && std::find(tiles.begin(), tiles.end(), t) == tiles.end();
    };
    int fourth = 0;
    do {
        fourth = static_cast<int>(1 + rng() % 99);
    } while (!absent(fourth));
    tiles.push_back(fourth);
    const std::size_t wanted = size + rng() % spread;
    while (tiles.size() < wanted) {
        const int x = tiles[1 + rng() % (tiles.size() - 1)];
        const int y = tiles[1 + rng() % (tiles.size() - 1)];
        if (x != y && absent((x + y) % 100)) {
            tiles.push_back((x + y) % 100);
        }
    }
    return tiles;
}

// A game on the rules alone, set up at a position.
struct Table {
    engine::NullView view;
    engine::StillClock clock;
    engine::Game game{view, clock};
    explicit Table(const Position& p) { solver::setUp(p, game.board, game.state); }
};

// Every position reachable by a player's moves, each move played by the game's own pickTile
// (tile 100 only while enabled); true as soon as one move takes the final pair.
inline bool winnableByExhaustion(const Position& start, std::size_t* explored = nullptr) {
    std::set<std::pair<std::array<std::uint8_t, 100>, int>> seen;
    std::vector<Position> open{start};
    while (!open.empty()) {
        const Position p = open.back();
        open.pop_back();
        if (!seen.insert({p.cells, p.hundredRest}).second) {
            continue;
        }
        std::vector<int> tiles;
        for (const std::uint8_t t : p.cells) {
            if (t != 0) {
                tiles.push_back(t);
            }
        }
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            for (std::size_t j = i + 1; j < tiles.size(); ++j) {
                Table t(p);
                const engine::TileRef a{tiles[i]};
                const engine::TileRef b{tiles[j]};
                const engine::Board& board = t.game.board;
                if (!board.tile(a).enabled || !board.tile(b).enabled || !board.sameLine(a, b)) {
                    continue;
                }
                engine::pickTile(t.game, a);
                if (engine::pickTile(t.game, b)) {
                    return true;
                }
                open.push_back(solver::positionOf(t.game.board, t.game.state));
            }
        }
    }
    if (explored != nullptr) {
        *explored = seen.size();
    }
    return false;
}

// A position from rows of "tile@row,column" and tile 100's rest.
inline Position place(std::initializer_list<std::pair<int, int>> tilesAtCells, int rest = 3) {
    Position p;
    p.cells.fill(0);
    for (const auto& [tile, cell] : tilesAtCells) {
        p.cells[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(tile);
    }
    p.hundredRest = rest;
    return p;
}

// The position after `k` moves drawn at random (seeded) among those that remove a tile, leaving
// out pairs that add up to 100 (they remove tile 100 and lose): a game in its middle.
inline Position randomWalk(int k, std::uint64_t seed) {
    Table t(Position::start());
    std::mt19937_64 rng(seed);
    for (int step = 0; step < k; ++step) {
        const engine::Board& b = t.game.board;
        std::vector<std::pair<int, int>> moves;
        for (int p = 1; p <= 100; ++p) {
            for (int q = p + 1; q <= 100; ++q) {
                const int r = p + q > 100 ? p + q - 100 : p + q;
                if (p + q != 100 && b.findTile(p) && b.findTile(q) && b.findTile(r) &&
                    b.tile({p}).enabled && b.tile({q}).enabled && b.sameLine({p}, {q})) {
                    moves.emplace_back(p, q);
                }
            }
        }
        if (moves.empty()) {
            break;
        }
        const auto [p, q] = moves[rng() % moves.size()];
        engine::pickTile(t.game, engine::TileRef{p});
        engine::pickTile(t.game, engine::TileRef{q});
    }
    return solver::positionOf(t.game.board, t.game.state);
}

inline Budget nodesOnly(std::uint64_t nodes, std::uint64_t seed = 1) {
    Budget b;
    b.time = std::chrono::hours(1);
    b.nodes = nodes;
    b.seed = seed;
    return b;
}

// The position after the first `moves` lines of a built-in solution.
inline Position afterSolution(std::size_t solution, std::size_t moves) {
    Table t(Position::start());
    const auto lines = replay::parseStepScript(replay::kSolutions[solution].script);
    for (std::size_t i = 0; i < moves; ++i) {
        engine::pickTile(t.game, engine::TileRef{lines[i].first});
        engine::pickTile(t.game, engine::TileRef{lines[i].second});
    }
    return solver::positionOf(t.game.board, t.game.state);
}

// What one of the solver's searches runs on: the state it starts from, a node budget and the
// table of failed positions; and whether the state is as it was when the search returns.
struct Searching {
    Searching(const Position& p, std::uint64_t nodes)
        : s(p), before(p), limits(nodesOnly(nodes), {}) {}
    solver::detail::State s;
    solver::detail::State before;
    solver::detail::Limits limits;
    solver::detail::FailedTable failed;
    std::vector<solver::Move> line;

    bool stateKept() const {
        return s.cell == before.cell && s.at == before.at && s.count == before.count &&
               s.rest == before.rest && s.hash == before.hash;
    }
};

} // namespace solver_testing
