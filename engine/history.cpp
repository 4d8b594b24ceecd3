// Undo and redo: the game's moves taken back and played again, quickly, through the view.
#include "game.h"
#include "move_rules.h"
#include "texts.h"

namespace engine {

namespace {

std::string moveText(const Board& board, const MoveRecord& record) {
    return board.tile(record.first).caption + "," + board.tile(record.second).caption;
}

// Tile 100's flag on screen as the board has it, when the tile stands on the board.
void showHundredState(Game& game) {
    if (const auto hundred = game.board.findTile(kHundred)) {
        game.view.setTileEnabled(*hundred, game.board.tile(*hundred).enabled);
    }
}

bool pastAvailable(const Game& game) {
    return !game.state.busy && !game.replayActive && !game.finishActive && !game.settling &&
           game.state.startTime != 0 && game.state.counters.tilesRemoved < kTileCount;
}

} // namespace

bool canUndo(const Game& game) {
    return pastAvailable(game) && !game.history.done.empty();
}

bool canRedo(const Game& game) {
    return pastAvailable(game) && !game.history.undone.empty();
}

bool undoMove(Game& game) {
    if (!canUndo(game)) {
        return false;
    }
    GameState& s = game.state;
    GameView& view = game.view;
    const std::uint64_t generation = game.generation;
    const MoveRecord record = game.history.done.back();
    dropFirstPick(game);
    // The rules' state is taken back at once, so that whatever runs during the glide sees the
    // position the board will show; tile input waits until the glide is done.
    s.busy = true;
    game.history.done.pop_back();
    if (record.removed) {
        // Back in the cell it was removed from, before the swap is taken back, so that on
        // screen it glides home with its partner when it was one of the pair.
        game.board.restoreTile(*record.removed);
        view.restoreTile(*record.removed);
    }
    revertMove(game.board, s, record);
    game.history.undone.push_back(record);
    game.help.undos += 1;

    view.removeLastStepLine();
    showHundredState(game);
    view.setTitle(
        texts::format(texts::TextId::Undone, {std::to_string(record.countersBefore.steps + 1),
                                              moveText(game.board, record)}));
    view.playCue(SoundCue::Deselect);
    view.quickSwap(record.first, record.second);
    if (game.generation != generation) {
        return true; // a new board arrived during the glide and owns the state now
    }
    view.pastChanged();
    s.busy = false;
    return true;
}

bool redoMove(Game& game) {
    if (!canRedo(game)) {
        return false;
    }
    GameState& s = game.state;
    GameView& view = game.view;
    const std::uint64_t generation = game.generation;
    const MoveRecord undone = game.history.undone.back();
    dropFirstPick(game);
    // As a pick does: the log line first, the tiles glide, then the rules' state changes and
    // the removed tile goes with it at once.
    s.busy = true;
    view.appendStepLine(game.board.tile(undone.first).caption,
                        game.board.tile(undone.second).caption);
    view.setTitle(texts::format(texts::TextId::Redone, {std::to_string(s.counters.steps + 1),
                                                        moveText(game.board, undone)}));
    view.playCue(SoundCue::Swap);
    view.quickSwap(undone.first, undone.second);
    if (game.generation != generation) {
        return true; // a new board arrived during the glide and owns the state now
    }
    const std::optional<MoveRecord> record = applyMove(game.board, s, undone.first, undone.second);
    game.history.undone.pop_back();
    if (!record) {
        // Not reached: an undone move is legal in the position it was taken back to.
        game.history.undone.clear();
        s.busy = false;
        return false;
    }
    game.history.done.push_back(*record);
    if (record->removed) {
        view.destroyTile(*record->removed);
    }
    showHundredState(game);
    view.pastChanged();
    s.busy = false;
    return true;
}

} // namespace engine
