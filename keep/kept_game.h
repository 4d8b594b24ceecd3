// The game in progress as a small versioned text, and the rules' check that brings it back.
#pragma once

#include "engine/game.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keep {

// One swap as the step log writes it: the two tiles' numbers.
struct KeptMove {
    int first = 0;
    int second = 0;
    friend bool operator==(const KeptMove&, const KeptMove&) = default;
};

// What a kept game holds: the moves that stand (oldest first), the moves taken back that redo
// would play (the next one to redo first), the clock's time and the help used.
struct KeptGame {
    std::vector<KeptMove> done;
    std::vector<KeptMove> redo;
    std::int64_t elapsedMs = 0;
    engine::HelpUsed help;
    friend bool operator==(const KeptGame&, const KeptGame&) = default;
};

// The format's version; a file of a later version is not read.
inline constexpr int kKeptGameVersion = 1;
// A kept file longer than this is not a game this program wrote (a game of 400,000 moves).
inline constexpr std::size_t kMaxKeptFileBytes = 4 * 1024 * 1024;

// The game's moves, redo tail, time and help, as the program's game holds them.
KeptGame keptFrom(const engine::Game& game, std::int64_t elapsedMs);

std::string serialise(const KeptGame& game);
// The kept game of a text, or none when the text is not exactly what serialise writes (a
// truncated, damaged or later-version text among them).
std::optional<KeptGame> parseKeptGame(std::string_view text);

// A kept game played through the rules on a fresh board.
struct RestoredGame {
    engine::Board board;
    engine::GameState state; // startTime left 0: the caller's clock sets it
    engine::History history;
};
// Plays the kept moves on a fresh board and the redo tail on after them; none when a move is
// not legal where it stands, when the board would be cleared (a won game is never kept), or
// when the game has no move at all.
std::optional<RestoredGame> replayKeptGame(const KeptGame& game);

} // namespace keep
