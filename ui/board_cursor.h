// Where the keyboard cursor goes on the board when an arrow key is pressed.
#pragma once

#include "engine/board.h"

#include <optional>

namespace ui {

enum class CursorDirection { Left, Right, Up, Down };

struct Cell {
    int row = 0;
    int column = 0;
    friend bool operator==(Cell, Cell) = default;
};

// The number of the tile the cursor moves to, or none when it stays where it is.
//
// `from` is the cell of the cursor's tile; it may also be the empty cell that the cursor's tile
// left when it was removed. Only enabled tiles are candidates, so empty cells and a disabled
// tile 100 are passed over.
// - Left and Right go to the next tile along the row, and stay put at the row's last tile.
// - Up and Down go to the next row above or below that has a tile, to its tile nearest the
//   cursor's column (the left one of two equally near), and stay put in the top or bottom row.
// So on a full board every arrow moves one cell, and on any board the cursor reaches every tile:
// Up and Down visit every row that has tiles, Left and Right every tile of a row.
// From a vacated cell with nothing that way, the cursor goes to the tile nearest that cell.
// With no `from` (no cursor yet) it goes to the tile nearest the top left, whatever the arrow.
std::optional<int> cursorTarget(const engine::Board& board, std::optional<Cell> from,
                                CursorDirection direction);

} // namespace ui
