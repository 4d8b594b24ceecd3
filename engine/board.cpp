// Board layout, lookup, swaps and removal.
#include "board.h"

#include <cassert>
#include <utility>

namespace engine {

std::string tileCaption(int number) {
    std::string digits = std::to_string(number);
    return number < 10 ? "0" + digits : digits;
}

void Board::buildBoard() {
    cells_.fill(0);
    // Lay the tiles out as the window's set-up does: left to right, and a new row after every
    // number whose decimal text ends in "0".
    int row = 0;
    int column = 0;
    // Lays tiles out row by row, starting a new row after each tag ending in '0', so row 0 holds
    // 1..10, and tile 37 lands at row 3, column 6.
    for (int n = 1; n <= kTileCount; ++n) {
        Tile& t = tiles_[static_cast<std::size_t>(n - 1)];
        t.number = n;
        t.caption = tileCaption(n);
        t.tag = std::to_string(n);
        t.row = row;
        t.column = column;
        t.onBoard = true;
        t.enabled = true;
        cells_[static_cast<std::size_t>(row * kBoardSide + column)] = n;
        if (t.tag.back() == '0') {
            ++row;
            column = 0;
        } else {
            ++column;
        }
    }
    count_ = kTileCount;
}

std::optional<TileRef> Board::findTile(int n) const {
    // The range test comes first, so an out-of-range n never indexes tiles_.
    if (n < 1 || n > kTileCount || !tiles_[static_cast<std::size_t>(n - 1)].onBoard) {
        return std::nullopt;
    }
    return TileRef{n};
}

bool Board::sameLine(TileRef a, TileRef b) const {
    const Tile& ta = tile(a);
    const Tile& tb = tile(b);
    return ta.column == tb.column || ta.row == tb.row;
}

void Board::swapCells(TileRef a, TileRef b) {
    Tile& ta = mut(a);
    Tile& tb = mut(b);
    assert(ta.onBoard && tb.onBoard);
    // Each tile takes its partner's old cell, so writing both numbers keeps cells_ matching the
    // tiles' coordinates.
    std::swap(ta.row, tb.row);
    std::swap(ta.column, tb.column);
    cells_[static_cast<std::size_t>(ta.row * kBoardSide + ta.column)] = ta.number;
    cells_[static_cast<std::size_t>(tb.row * kBoardSide + tb.column)] = tb.number;
}

void Board::removeTile(TileRef t) {
    Tile& tile = mut(t);
    // Repeated removal is ignored, so count_ drops once per tile.
    if (!tile.onBoard) {
        return;
    }
    // The row and column stay as they were, which is the cell restoreTile later refills.
    tile.onBoard = false;
    cells_[static_cast<std::size_t>(tile.row * kBoardSide + tile.column)] = 0;
    --count_;
}

void Board::restoreTile(TileRef t) {
    Tile& tile = mut(t);
    if (tile.onBoard) {
        return;
    }
    // A reference into cells_, so the emptiness check and the refill touch the same cell.
    int& cell = cells_[static_cast<std::size_t>(tile.row * kBoardSide + tile.column)];
    assert(cell == 0);
    tile.onBoard = true;
    cell = tile.number;
    ++count_;
}

void Board::setEnabled(TileRef t, bool enabled) {
    mut(t).enabled = enabled;
}

} // namespace engine
