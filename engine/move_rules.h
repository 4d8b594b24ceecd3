// The arithmetic of one move, stated once: the tile a pair names, the final pair, and how long
// tile 100 rests after use. The rules, the solver and the tests all ask here.
#pragma once

#include "board.h"

namespace engine {

// The tile that can take the final pair, and the only one that rests after use.
inline constexpr int kHundred = 100;
// Removals before the final pair: the last two tiles go together.
inline constexpr int kRemovalsBeforeFinalPair = kTileCount - 2;
// Tile 100 takes clicks again once this many removing moves have been made without it.
inline constexpr int kHundredRestMoves = 3;

// The tile that a pair names: the sum, less 100 above 100.
constexpr int pairResult(int firstNumber, int secondNumber) {
    const int sum = firstNumber + secondNumber;
    return sum > kHundred ? sum - kHundred : sum;
}

// Whether a pair naming `result` clears the board, with `tilesRemoved` already gone.
constexpr bool takesFinalPair(int tilesRemoved, int result) {
    return tilesRemoved == kRemovalsBeforeFinalPair && result == kHundred;
}

// Whether tile 100 has rested long enough, `movesSinceUse` removing moves after its last use.
constexpr bool hundredRested(int movesSinceUse) {
    return movesSinceUse >= kHundredRestMoves;
}

} // namespace engine
