// The solver's link to the game's rules: positions from and into a game, and lines played through
// the rules themselves, so that nothing the solver reports rests on its own copy of the rules.
#include "solver.h"

#include "engine/null_view.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace solver {

// Fills cells in order with tiles 1 to kTileCount, so cell n - 1 holds tile n; hundredRest keeps
// its default.
Position Position::start() {
    Position p;
    for (int n = 1; n <= engine::kTileCount; ++n) {
        p.cells[static_cast<std::size_t>(n - 1)] = static_cast<std::uint8_t>(n);
    }
    return p;
}

// A zero cell is empty; every other cell holds one tile.
int Position::tileCount() const {
    int count = 0;
    for (const std::uint8_t n : cells) {
        count += n != 0 ? 1 : 0;
    }
    return count;
}

// Empty cells (0) may repeat, since seen[0] is never checked; each tile may appear once and none
// may exceed kTileCount.
bool Position::valid() const {
    bool seen[engine::kTileCount + 1] = {};
    for (const std::uint8_t n : cells) {
        if (n > engine::kTileCount || (n != 0 && seen[n])) {
            return false;
        }
        seen[n] = true;
    }
    return hundredRest >= 0 && hundredRest <= engine::kHundredRestMoves;
}

// Cells are read row by row, so cell = row * kBoardSide + column, matching setUp.
Position positionOf(const engine::Board& board, const engine::GameState& state) {
    Position p;
    for (int cell = 0; cell < engine::kTileCount; ++cell) {
        p.cells[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(
            board.numberAt(cell / engine::kBoardSide, cell % engine::kBoardSide));
    }
    // The board's flag is what the window enforces; the counter says when it changes.
    const bool enabled = board.tile(engine::TileRef{100}).enabled;
    // An enabled tile 100 reads as the full rest; a disabled one is kept below kHundredRestMoves,
    // so the two cases stay apart even if the counter disagrees with the flag.
    p.hundredRest = enabled ? engine::kHundredRestMoves
                            : std::clamp(state.hundredCooldown, 0, engine::kHundredRestMoves - 1);
    return p;
}

// Requires a valid position. Walking the cells in order, each swap puts the wanted tile in place,
// and earlier cells with a tile already hold theirs. So the tiles left over end up on the empty
// cells and are removed afterwards.
void setUp(const Position& position, engine::Board& board, engine::GameState& state) {
    assert(position.valid());
    board.buildBoard();
    // Bring each present tile to its cell; the tile found there moves to the vacated cell.
    for (int cell = 0; cell < engine::kTileCount; ++cell) {
        const int wanted = position.cells[static_cast<std::size_t>(cell)];
        const int row = cell / engine::kBoardSide;
        const int column = cell % engine::kBoardSide;
        if (wanted != 0 && board.numberAt(row, column) != wanted) {
            board.swapCells(engine::TileRef{wanted}, engine::TileRef{board.numberAt(row, column)});
        }
    }
    bool present[engine::kTileCount + 1] = {};
    for (const std::uint8_t n : position.cells) {
        present[n] = true;
    }
    for (int n = 1; n <= engine::kTileCount; ++n) {
        if (!present[n]) {
            board.removeTile(engine::TileRef{n});
        }
    }
    state = engine::GameState{};
    state.startTime = 1;
    // The removed count follows from the tiles still on the board, e.g. 100 - 37 = 63.
    state.counters.tilesRemoved = engine::kTileCount - board.tileCount();
    state.hundredCooldown = position.hundredRest;
    // The disabled state is set only when tile 100 is on the board.
    if (present[100] && !position.hundredEnabled()) {
        board.setEnabled(engine::TileRef{100}, false);
        state.disabledTile = engine::TileRef{100};
    }
}

// Every move is played through the game's own pickTile. The line wins only when the win comes on
// its last move. A line that ends without a win, including an empty one, is false.
bool lineWins(const Position& position, const std::vector<Move>& line) {
    if (!position.valid()) {
        return false;
    }
    engine::NullView view;
    engine::StillClock clock;
    engine::Game game(view, clock);
    setUp(position, game.board, game.state);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const Move m = line[i];
        const auto first = game.board.findTile(m.first);
        const auto second = game.board.findTile(m.second);
        if (!first || !second || first == second || !game.board.tile(*first).enabled ||
            !game.board.tile(*second).enabled || !game.board.sameLine(*first, *second)) {
            return false;
        }
        const int steps = game.state.counters.steps;
        pickTile(game, *first);
        const bool won = pickTile(game, *second);
        if (won) {
            return i + 1 == line.size();
        }
        // A pair the rules refused leaves the step counter unchanged.
        if (game.state.counters.steps != steps + 1) {
            return false;
        }
    }
    return false;
}

// Gives the position before each move except the last, so a line of 3 moves yields 3 positions.
// Legality is not checked here, only that both tiles exist.
std::vector<Position> positionsAlong(const Position& position, const std::vector<Move>& line) {
    std::vector<Position> along;
    if (line.empty() || !position.valid()) {
        return along;
    }
    engine::NullView view;
    engine::StillClock clock;
    engine::Game game(view, clock);
    setUp(position, game.board, game.state);
    along.push_back(position);
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const auto first = game.board.findTile(line[i].first);
        const auto second = game.board.findTile(line[i].second);
        if (!first || !second) {
            return {};
        }
        pickTile(game, *first);
        pickTile(game, *second);
        along.push_back(positionOf(game.board, game.state));
    }
    return along;
}

std::string moveText(Move move) {
    return engine::tileCaption(move.first) + "," + engine::tileCaption(move.second);
}

} // namespace solver
