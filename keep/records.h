// The player's records: games played and won, and the best games with and without help, as a
// small versioned text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keep {

// The best of the games of one kind (played without help, or with some); nullopt = none yet.
struct BestGames {
    std::optional<int> mostRemoved;
    // The best time per removed tile, held as the game's whole time and its removals, so that
    // games compare exactly.
    struct Pace {
        std::int64_t elapsedMs = 0;
        int removed = 1;
        double msPerTile() const { return static_cast<double>(elapsedMs) / removed; }
        friend bool operator==(const Pace&, const Pace&) = default;
    };
    std::optional<Pace> bestPace;
    std::optional<std::int64_t> fastestWinMs;
    std::optional<int> fewestWinMoves;
    friend bool operator==(const BestGames&, const BestGames&) = default;
};

struct Records {
    int played = 0;
    int won = 0;
    BestGames unaided;
    BestGames helped;
    friend bool operator==(const Records&, const Records&) = default;
};

// A game that ended, as the records see it.
struct GameResult {
    int tilesRemoved = 0;
    int steps = 0;
    std::int64_t elapsedMs = 0;
    bool won = false;
    bool helped = false;
};

enum class RecordKind { MostRemoved, BestPace, FastestWin, FewestWinMoves };

// Counts the game and returns the records it set (a first game sets those it has a figure for).
std::vector<RecordKind> addGame(Records& records, const GameResult& game);

inline constexpr int kRecordsVersion = 1;
inline constexpr std::size_t kMaxRecordsFileBytes = 64 * 1024;

std::string serialise(const Records& records);
// None unless the text is exactly what serialise writes.
std::optional<Records> parseRecords(std::string_view text);

} // namespace keep
