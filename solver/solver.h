// The solver: from any position of a game, a winning line of moves, a proof that the game is
// lost, or "unknown" when its budget runs out. Toolkit-free; safe to run on a worker thread.
#pragma once

#include "engine/board.h"
#include "engine/game.h"
#include "engine/move_rules.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

namespace solver {

// What decides the game's future: which tile stands in each cell and how long tile 100 has
// rested. Tile 100 takes clicks again once three eliminating moves without it have been made.
struct Position {
    std::array<std::uint8_t, engine::kTileCount> cells{}; // tile number per cell, 0 = empty
    // Eliminating moves since tile 100's last use, 3 (enabled) at most.
    int hundredRest = engine::kHundredRestMoves;

    // The fresh board: every tile in its home cell, tile 100 enabled.
    static Position start();
    int tileCount() const;
    // Each tile 1..100 at most once, and a rest of 0..3: what a game can reach.
    bool valid() const;
    bool hundredEnabled() const { return engine::hundredRested(hundredRest); }
    friend bool operator==(const Position&, const Position&) = default;
};

// The position of a running game. The first pick, the clock and the counters do not matter.
Position positionOf(const engine::Board& board, const engine::GameState& state);

// One move: the two tiles in the order they are picked, by number.
struct Move {
    int first = 0;
    int second = 0;
    friend bool operator==(Move, Move) = default;
};

enum class Verdict { Winnable, Lost, Unknown };

// Why a game is lost. Each one is a proven fact about every line of moves from the position.
enum class Reason {
    None,              // not lost
    HundredRemoved,    // tile 100 is gone: no pair can finish the game any more
    NoFinishingPair,   // no two tiles left that add up to 100 and can ever meet
    HundredTooLate,    // tile 100 cannot be clicked again before only four tiles are left
    HundredStranded,   // tile 100 has no tile in its row or column, and never will have
    TileUnremovable,   // a tile (Answer::tile) can no longer be removed by any move
    TooManyForHundred, // more tiles than tile 100's rests allow can only go with tile 100
    NoRemovalOrder,    // no order of removals clears the board, whatever the tiles' places
    NoWinningLine,     // every line of moves, swaps included, has been tried
};

struct Budget {
    std::chrono::milliseconds time{1000};
    std::uint64_t nodes = 50'000'000; // positions examined
    std::uint64_t seed = 1;           // tie-breaks between equally good moves
};

struct Answer {
    Verdict verdict = Verdict::Unknown;
    std::vector<Move> line; // Winnable: every move up to and including the final pair
    Reason reason = Reason::None;
    int tile = 0; // TileUnremovable: the tile
    bool cancelled = false;
    std::uint64_t nodes = 0;
    std::chrono::microseconds elapsed{0};
};

// Memory one search uses at most, beside its line and the position (bytes): the table of failed
// positions (16 MiB, shared by the reserve, the routed and the guided search) and the complete
// search's exact table, whose growth is planned so that the old and the new storage together stay
// within the rest (the reserve search's own finishes use an eighth of it, one at a time); the
// relaxed game's table (32 MiB, or 8 MiB for the routed search's plans) is freed before a
// complete search starts. On 16 tiles or fewer the endgame search comes first, alone: its table
// of positions, its path and its relaxed game's answers stay within the complete search's part,
// and so do the arrangements, outcomes and answers of the search for an endgame's win after it.
inline constexpr std::size_t kSearchMemoryBytes = 96u << 20;

// The solver's answer for the position (Unknown for a position that is not valid()). The search
// shares its budget between its phases by whichever of time and nodes runs lower, so it is
// deterministic for a given seed and node budget when the time budget is generous; under a
// binding time budget two runs may differ. A stop request ends it within a few milliseconds with
// Unknown and `cancelled` set. A Winnable line has been played through the game's own rules
// before it is returned, and never designates tile 100 while it rests.
Answer solve(const Position& position, const Budget& budget, std::stop_token stop = {});

// A proven reason why the position is lost, found without search; Reason::None when none
// applies. `tile` receives the tile of TileUnremovable.
Reason provenLoss(const Position& position, int* tile = nullptr);

// Plays the line through the game's rules from the position: true when every move is a legal
// pair that a player can make (no click on tile 100 while it rests) and the last one takes
// the final pair.
bool lineWins(const Position& position, const std::vector<Move>& line);

// The position before each move of the line, played through the game's rules from `position`;
// empty when the line names a tile that is not there.
std::vector<Position> positionsAlong(const Position& position, const std::vector<Move>& line);

// Builds the position (which must be valid()) into a game's board and state, as if it had been
// reached by play.
void setUp(const Position& position, engine::Board& board, engine::GameState& state);

// The move as the step log writes it, e.g. "33,56".
std::string moveText(Move move);

} // namespace solver
