// The keyboard cursor's moves between the tiles of the board.
#include "board_cursor.h"

#include <tuple>

namespace ui {

namespace {

// The enabled tile in a cell, or 0.
int usableAt(const engine::Board& board, int row, int column) {
    const int n = board.numberAt(row, column);
    return n != 0 && board.tile(engine::TileRef{n}).enabled ? n : 0;
}

// The usable tile nearest to `to` (squared distance), the upper row first on a tie.
std::optional<int> nearestTo(const engine::Board& board, Cell to) {
    std::optional<int> best;
    std::tuple<int, int, int> bestKey{};
    for (int r = 0; r < engine::kBoardSide; ++r) {
        for (int c = 0; c < engine::kBoardSide; ++c) {
            if (const int n = usableAt(board, r, c)) {
                const int dr = r - to.row;
                const int dc = c - to.column;
                const std::tuple<int, int, int> key{dr * dr + dc * dc, r, c};
                if (!best || key < bestKey) {
                    best = n;
                    bestKey = key;
                }
            }
        }
    }
    return best;
}

} // namespace

std::optional<int> cursorTarget(const engine::Board& board, std::optional<Cell> from,
                                CursorDirection direction) {
    if (!from) {
        return nearestTo(board, Cell{0, 0});
    }
    const int step =
        direction == CursorDirection::Right || direction == CursorDirection::Down ? 1 : -1;
    if (direction == CursorDirection::Left || direction == CursorDirection::Right) {
        for (int c = from->column + step; c >= 0 && c < engine::kBoardSide; c += step) {
            if (const int n = usableAt(board, from->row, c)) {
                return n;
            }
        }
    } else {
        for (int r = from->row + step; r >= 0 && r < engine::kBoardSide; r += step) {
            for (int d = 0; d < engine::kBoardSide; ++d) {
                for (const int c : {from->column - d, from->column + d}) {
                    if (c >= 0 && c < engine::kBoardSide) {
                        if (const int n = usableAt(board, r, c)) {
                            return n;
                        }
                    }
                }
            }
        }
    }
    // Nothing that way. A cursor whose tile is gone still lands on the board.
    if (board.numberAt(from->row, from->column) == 0) {
        return nearestTo(board, *from);
    }
    return std::nullopt;
}

} // namespace ui
