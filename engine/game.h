// The game rules: the state of one run, the window-layer operations the rules call, and the
// entries for picks, right clicks, settlement and new games.
#pragma once

#include "board.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class TileLook { Normal, Selected, Hover };

enum class SoundCue { Click, Hover, Deselect, Swap, InvalidSwap, Removal, Victory };
// The number of cues, counted from the list above (Victory stays last).
inline constexpr int kSoundCueCount = static_cast<int>(SoundCue::Victory) + 1;

// Whether a cue sounds: the replay's victory always does, everything else only outside quiet mode.
bool cueAudible(SoundCue cue, bool quietMode, bool replayActive);

struct GameCounters {
    int steps = 0;
    int eliminatingSteps = 0;
    int tilesRemoved = 0;
};

struct GameState {
    bool busy = false;
    std::optional<TileRef> firstPick;
    std::int64_t startTime = 0; // uptime in ms at the game's first designation; 0 = not started
    GameCounters counters;
    int hundredCooldown = 3;
    std::optional<TileRef> disabledTile;
};

// One move that stood (a legal swap, with or without a removal), with what taking it back needs:
// the rules' state as it was just before the swap.
struct MoveRecord {
    TileRef first;
    TileRef second;
    std::optional<TileRef> removed; // the tile the move removed, back in its cell on undo
    GameCounters countersBefore;
    int hundredCooldownBefore = 3;
    std::optional<TileRef> disabledTileBefore;
    bool hundredEnabledBefore = true;
};

// The game's past: the moves that stand, oldest first, and the moves taken back that redo would
// play again, the next one to redo last. A new board has no past.
struct History {
    std::vector<MoveRecord> done;
    std::vector<MoveRecord> undone;
};

// What helped the player in the game: the report says so.
struct HelpUsed {
    int undos = 0;
    int hints = 0;
    int finishMoves = 0; // moves played by "finish the game"
    bool any() const { return undos > 0 || hints > 0 || finishMoves > 0; }
    friend bool operator==(const HelpUsed&, const HelpUsed&) = default;
};

// The millisecond uptime clock. Tests give their own so that time is theirs to control.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t uptimeMs() = 0;
};

// How a game on the board came to its end.
enum class GameEnd {
    Settled,  // its report is about to show (a won game too)
    Replaced, // a new board replaced it after its first pick
};

// Everything visible that the rules ask of the window layer. Every call is synchronous; the
// animations and boxes return when done and keep window events flowing meanwhile, so other
// handlers (menu commands among them) may run inside them.
class GameView {
public:
    virtual ~GameView() = default;
    virtual void setTileLook(TileRef tile, TileLook look) = 0;
    virtual void setTileEnabled(TileRef tile, bool enabled) = 0;
    virtual void destroyTile(TileRef tile) = 0;
    virtual void setTitle(const std::string& text) = 0;
    virtual void playCue(SoundCue cue) = 0;
    virtual void pickBlink(TileRef first, TileRef second) = 0;
    virtual void swapGlide(TileRef first, TileRef second) = 0;
    virtual void removalFlash(const std::string& text, TileRef tile,
                              std::optional<TileRef> second) = 0;
    virtual void showInfo(const std::string& text) = 0;
    virtual bool askOkCancel(const std::string& text) = 0;
    virtual void clearStepLog() = 0;
    virtual void appendStepLine(const std::string& firstCaption,
                                const std::string& secondCaption) = 0;
    virtual void setSettleEnabled(bool enabled) = 0;
    // Undo and redo: the two tiles trade places on screen in a short glide; a removed tile comes
    // back to its cell (the board already has it); the log's last line goes.
    virtual void quickSwap(TileRef first, TileRef second) = 0;
    virtual void restoreTile(TileRef tile) = 0;
    virtual void removeLastStepLine() = 0;
    // The main window's set-up, run again for a freshly built board.
    virtual void rebuildWindow() = 0;
    // Handles the pending window events.
    virtual void pumpEvents() = 0;
    // The game's past changed: a move stood, one was taken back or played again, or a new board
    // came with no past. The window layer keeps the game in progress from here.
    virtual void pastChanged() {}
    // The game on the board ends, its board and counters still as they were.
    virtual void gameEnding(GameEnd how) { (void)how; }
};

// One run's game: the board, the rules' state and the flag the replay driver sets.
struct Game {
    Game(GameView& v, Clock& c) : view(v), clock(c) {}

    Board board;
    GameState state;
    // Set by the replay driver for the whole of a replay; the rules leave some effects out then.
    bool replayActive = false;
    // Set while "finish the game" plays its line: its moves are counted as help.
    bool finishActive = false;
    // Set while the settlement report is open: the game is over, and its past with it.
    bool settling = false;
    History history;
    HelpUsed help;
    // Grows each time the board is replaced or the game abandoned. A move or a settlement that
    // waited inside the view compares it afterwards and stops when its board is gone.
    std::uint64_t generation = 0;

    GameView& view;
    Clock& clock;
};

// Designates a tile (a player's left click or a replay step). True exactly when this pick took
// the final pair, which has then been settled and a new board built.
bool pickTile(Game& game, TileRef t);

// A player's left click on a tile. During a replay the board belongs to the replay, so the
// player's clicks are ignored; otherwise it is a pick.
void clickTile(Game& game, TileRef t);

// Drops a pending first pick, its tile back to the normal look (a replay starts its script
// without pairing the player's pick with the script's first tile).
void dropFirstPick(Game& game);

// A right click on a tile; true when the window layer is to pop up the main menu.
bool rightClickTile(Game& game, TileRef t);

// The report of the game so far, then a new game.
void settle(Game& game);
// Resets the board, the counters and the clock; the step log stays.
void newGame(Game& game);
// The "new game" command: asks, and resets on OK.
void confirmNewGame(Game& game);
// Stops whatever move or settlement is waiting inside the view (the program is ending): it
// returns without touching the board again.
void abandonGame(Game& game);

// Undo and redo. Each is refused (false, nothing changes) while a move or another undo is being
// resolved, during a replay, while the settlement report is open or the board is cleared, and
// when there is nothing to take back or play again. Undo takes
// back the last move that stands: board, counters and tile 100's rest as before it, the pending
// pick dropped, the log's last line gone. Redo plays the last undone move again. The clock runs on.
bool canUndo(const Game& game);
bool canRedo(const Game& game);
bool undoMove(Game& game);
bool redoMove(Game& game);

// The rules of one move, on the board and the state alone, with no view: the swap, the removal
// and tile 100's rest, as a pick makes them. Returns the record that takes the move back, or none
// when the two tiles are not a legal pair on the board (either missing, the same, or not in one
// line). A final pair clears the board: tilesRemoved becomes 100.
std::optional<MoveRecord> applyMove(Board& board, GameState& state, TileRef first, TileRef second);
// Takes back a move applyMove made (or a pick made), the last one that stands.
void revertMove(Board& board, GameState& state, const MoveRecord& record);

std::string formatDuration(double milliseconds);
std::string settlementReport(const GameCounters& counters, int tilesLeft, double elapsedMs);
// The report, with a line on the help used when there was any.
std::string settlementReport(const GameCounters& counters, int tilesLeft, double elapsedMs,
                             const HelpUsed& help);
// The title text of a legal swap, e.g. "91 + 11 = 102(2)".
std::string statusText(const std::string& firstCaption, const std::string& secondCaption, int raw);

} // namespace engine
