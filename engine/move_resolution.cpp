// Picks, moves, the hundred cooldown, the final pair and right clicks on tiles.
#include "game.h"
#include "move_rules.h"
#include "texts.h"

#include <algorithm>
#include <cassert>

namespace engine {

bool cueAudible(SoundCue cue, bool quietMode, bool replayActive) {
    if (cue == SoundCue::Victory && replayActive) {
        return true;
    }
    return !quietMode;
}

std::string statusText(const std::string& firstCaption, const std::string& secondCaption, int raw) {
    std::string text = firstCaption + " + " + secondCaption + " = " + std::to_string(raw);
    if (raw > 100) {
        text += "(" + std::to_string(raw - 100) + ")";
    }
    return text;
}

namespace {

// The rules' state just before a swap: what taking the move back restores.
MoveRecord recordBefore(const Board& board, const GameState& s, TileRef f, TileRef t) {
    MoveRecord record;
    record.first = f;
    record.second = t;
    record.countersBefore = s.counters;
    record.hundredCooldownBefore = s.hundredCooldown;
    record.disabledTileBefore = s.disabledTile;
    record.hundredEnabledBefore = board.tile(TileRef{kHundred}).enabled;
    return record;
}

// Tile 100's rest after a removing move of f and t: used now, it rests from the start; else one
// more move counts, and once it has rested long enough it takes clicks again. Returns the tile
// whose enabled flag changed.
std::optional<TileRef> restHundred(Board& board, GameState& s, TileRef f, TileRef t) {
    const std::optional<TileRef> hundred = f.number == kHundred   ? std::optional(f)
                                           : t.number == kHundred ? std::optional(t)
                                                                  : std::nullopt;
    if (hundred) {
        s.hundredCooldown = 0;
        board.setEnabled(*hundred, false);
        s.disabledTile = hundred;
        return hundred;
    }
    s.hundredCooldown += 1;
    if (hundredRested(s.hundredCooldown) && s.disabledTile && board.tile(*s.disabledTile).onBoard) {
        board.setEnabled(*s.disabledTile, true);
        return s.disabledTile;
    }
    return std::nullopt;
}

// A move that stood goes into the game's past; it ends whatever redo would have played.
void recordMove(Game& game, const MoveRecord& record) {
    game.history.done.push_back(record);
    game.history.undone.clear();
    game.view.pastChanged();
}

// The move's board is gone when a new game (or the program's end) arrived while the view waited.
struct MoveGuard {
    const Game& game;
    std::uint64_t generation = game.generation;
    bool boardReplaced() const { return game.generation != generation; }
};

} // namespace

bool pickTile(Game& game, TileRef t) {
    GameState& s = game.state;
    GameView& view = game.view;
    Board& board = game.board;
    if (s.busy) {
        return false;
    }
    // Only live tiles reach here; a stale one is ignored rather than trusted.
    if (!board.findTile(t.number)) {
        return false;
    }
    if (!game.replayActive) {
        view.playCue(SoundCue::Click);
    }
    if (s.startTime == 0) {
        // A clock reading of 0 would mean "not started"; a real uptime never is.
        s.startTime = std::max<std::int64_t>(1, game.clock.uptimeMs());
        view.clearStepLog();
        view.setSettleEnabled(true);
    }
    if (!s.firstPick) {
        s.firstPick = t;
        view.setTileLook(t, TileLook::Selected);
        return false;
    }
    if (*s.firstPick == t) {
        view.showInfo(texts::text(texts::TextId::AlreadySelected));
        return false;
    }

    const TileRef f = *s.firstPick;
    s.busy = true;
    view.setTileLook(t, TileLook::Selected);
    const MoveGuard guard{game};

    if (!board.sameLine(f, t)) {
        view.playCue(SoundCue::InvalidSwap);
        view.setTitle(texts::text(texts::TextId::CannotSwap));
        view.setTileLook(f, TileLook::Normal);
        view.setTileLook(t, TileLook::Normal);
        s.firstPick.reset();
        s.busy = false;
        return false;
    }

    const std::string fCaption = board.tile(f).caption;
    const std::string tCaption = board.tile(t).caption;
    view.appendStepLine(fCaption, tCaption);
    view.pickBlink(f, t);
    if (guard.boardReplaced()) {
        return false;
    }
    view.swapGlide(f, t);
    if (guard.boardReplaced()) {
        return false;
    }
    MoveRecord record = recordBefore(board, s, f, t);
    board.swapCells(f, t);
    s.counters.steps += 1;
    if (game.finishActive) {
        game.help.finishMoves += 1;
    }

    const int raw = f.number + t.number;
    const int result = pairResult(f.number, t.number);

    if (takesFinalPair(s.counters.tilesRemoved, result)) {
        view.playCue(SoundCue::Victory);
        view.removalFlash(texts::text(texts::TextId::VictoryFlash), f, t);
        if (guard.boardReplaced()) {
            return false;
        }
        board.removeTile(f);
        view.destroyTile(f);
        board.removeTile(t);
        view.destroyTile(t);
        s.firstPick.reset();
        s.busy = false;
        s.counters.tilesRemoved = 100;
        s.counters.eliminatingSteps += 1;
        recordMove(game, record); // the won game's last move; a cleared board is never undone
        settle(game);
        return true;
    }

    const std::string status = statusText(fCaption, tCaption, raw);
    const std::optional<TileRef> r = board.findTile(result);
    if (!r) {
        recordMove(game, record);
        s.busy = false;
        s.firstPick.reset();
        view.setTitle(texts::format(texts::TextId::ResultGone, {status}));
        return false;
    }

    view.setTitle(status);
    if (!game.replayActive) {
        view.removalFlash(status, *r, std::nullopt);
        if (guard.boardReplaced()) {
            return false;
        }
        view.playCue(SoundCue::Removal);
    }
    s.counters.tilesRemoved += 1;

    if (const std::optional<TileRef> changed = restHundred(board, s, f, t)) {
        view.setTileEnabled(*changed, board.tile(*changed).enabled);
    }

    board.removeTile(*r);
    view.destroyTile(*r);
    s.counters.eliminatingSteps += 1;
    record.removed = r;
    recordMove(game, record);
    s.firstPick.reset();
    s.busy = false;
    return false;
}

std::optional<MoveRecord> applyMove(Board& board, GameState& s, TileRef f, TileRef t) {
    if (f == t || !board.findTile(f.number) || !board.findTile(t.number) || !board.sameLine(f, t)) {
        return std::nullopt;
    }
    MoveRecord record = recordBefore(board, s, f, t);
    board.swapCells(f, t);
    s.counters.steps += 1;
    s.firstPick.reset();
    const int result = pairResult(f.number, t.number);
    if (takesFinalPair(s.counters.tilesRemoved, result)) {
        board.removeTile(f);
        board.removeTile(t);
        s.counters.tilesRemoved = kTileCount;
        s.counters.eliminatingSteps += 1;
        return record;
    }
    const std::optional<TileRef> r = board.findTile(result);
    if (!r) {
        return record;
    }
    s.counters.tilesRemoved += 1;
    restHundred(board, s, f, t);
    board.removeTile(*r);
    s.counters.eliminatingSteps += 1;
    record.removed = r;
    return record;
}

void revertMove(Board& board, GameState& s, const MoveRecord& record) {
    // A final pair is never taken back: it settles the game at once.
    assert(s.counters.tilesRemoved < kTileCount);
    if (record.removed) {
        board.restoreTile(*record.removed);
    }
    board.swapCells(record.first, record.second);
    s.counters = record.countersBefore;
    s.hundredCooldown = record.hundredCooldownBefore;
    s.disabledTile = record.disabledTileBefore;
    board.setEnabled(TileRef{kHundred}, record.hundredEnabledBefore);
    s.firstPick.reset();
}

void clickTile(Game& game, TileRef t) {
    if (game.replayActive) {
        return;
    }
    pickTile(game, t);
}

void dropFirstPick(Game& game) {
    GameState& s = game.state;
    if (s.firstPick) {
        game.view.setTileLook(*s.firstPick, TileLook::Normal);
        s.firstPick.reset();
    }
}

bool rightClickTile(Game& game, TileRef t) {
    GameState& s = game.state;
    if (s.busy) {
        return false;
    }
    if (s.firstPick == t) {
        game.view.playCue(SoundCue::Deselect);
        s.firstPick.reset();
        game.view.setTileLook(t, TileLook::Normal);
        return false;
    }
    return true;
}

} // namespace engine
