// The replay driver: prompts for bad lines, the picks of each step, the pause loop and the end.
#include "replay_driver.h"

#include "engine/texts.h"
#include "step_script.h"

namespace replay {

namespace {

using engine::texts::TextId;

// A line shown in a prompt is cut after this many bytes: a box showing a megabyte-long line
// would take seconds to lay out and would not fit any screen.
constexpr std::size_t kShownLineBytes = 200;

std::string prompt(const StepLine& line, TextId id) {
    std::string shown;
    if (line.lineText.size() <= kShownLineBytes) {
        shown = line.lineText;
    } else {
        std::size_t cut = kShownLineBytes;
        while (cut > 0 && (static_cast<unsigned char>(line.lineText[cut]) & 0xC0) == 0x80) {
            --cut; // never inside a UTF-8 character
        }
        shown.assign(line.lineText, 0, cut);
        shown += "…";
    }
    return engine::texts::format(id, {std::to_string(line.lineNumber), shown});
}

bool inRange(std::int32_t n) {
    return n >= 1 && n <= engine::kTileCount;
}

} // namespace

void ReplayDriver::startReplay(std::string_view text, ScriptForm form) {
    startReplay(StepReader(text, form));
}

void ReplayDriver::startReplay(StepReader script) {
    // A stopped replay is Idle already while it finishes its move and its settlement; until
    // replayActive is cleared it still owns the board, so a new replay is refused then too.
    if (state_ != ReplayState::Idle || game_.replayActive) {
        host_.showInfo(engine::texts::text(TextId::AlreadyReplaying));
        return;
    }
    game_.replayActive = true;
    state_ = ReplayState::Running;
    host_.openPanel();
    endReplay(playLines(script));
}

ReplayDriver::Ending ReplayDriver::playLines(StepReader& script) {
    const engine::GameState& s = game_.state;
    // A replay starts on a fresh board when tiles have been removed, and also when a move is
    // being resolved right now (Ctrl+B during its animation): the new game abandons that move.
    if (s.counters.tilesRemoved != 0 || s.busy) {
        engine::newGame(game_);
        if (host_.programEnding()) {
            return Ending::ProgramEnding;
        }
    }
    // A first pick the player left pending would pair with the script's first tile; it is
    // dropped so that the script plays as written.
    engine::dropFirstPick(game_);
    generation_ = game_.generation;

    for (StepLine line; script.next(line);) {
        if (!inRange(line.first) || !inRange(line.second)) {
            if (const auto ending = askToContinue(prompt(line, TextId::OutOfRange))) {
                return *ending;
            }
            continue;
        }
        // Both tiles are looked up before either is designated: a line with a missing tile
        // makes no pick at all.
        const auto first = game_.board.findTile(line.first);
        const auto second = first ? game_.board.findTile(line.second) : std::nullopt;
        if (!second) {
            if (const auto ending = askToContinue(prompt(line, TextId::TileMissing))) {
                return *ending;
            }
            continue;
        }

        // The first designation can complete a pair the previous line left pending (a line
        // naming one tile twice). If that pick wins, the board is new and the second tile
        // named a tile of the old one, so the step ends there.
        bool won = engine::pickTile(game_, *first);
        if (!won) {
            if (const auto stop = interruption()) {
                return *stop;
            }
            won = engine::pickTile(game_, *second);
        }
        if (host_.programEnding()) {
            return Ending::ProgramEnding;
        }
        if (won) {
            return Ending::Played; // settled and reset inside the pick
        }
        if (const auto stop = interruption()) {
            return *stop;
        }

        // The panel's buttons act through the pumped events.
        while (state_ == ReplayState::Paused) {
            host_.sleepMs(10);
            host_.pumpEvents();
            if (const auto stop = interruption()) {
                return *stop;
            }
        }
        if (state_ == ReplayState::Idle) {
            return Ending::Played; // Stop
        }
    }
    return Ending::Played;
}

std::optional<ReplayDriver::Ending> ReplayDriver::askToContinue(const std::string& text) {
    const bool goOn = host_.askYesNo(text);
    if (const auto stop = interruption()) {
        return stop;
    }
    if (!goOn) {
        return Ending::Played;
    }
    return std::nullopt;
}

std::optional<ReplayDriver::Ending> ReplayDriver::interruption() const {
    if (host_.programEnding()) {
        return Ending::ProgramEnding;
    }
    // A new game or a settlement chosen from the menu while the replay waited: the replay's
    // game is over and the board is not its own any more.
    if (game_.generation != generation_) {
        return Ending::BoardReplaced;
    }
    return std::nullopt;
}

void ReplayDriver::endReplay(Ending ending) {
    // Only a replay that played to its end settles its game; when the board was replaced the
    // new board has nothing to report, and when the program is ending no box may open.
    if (ending == Ending::Played && game_.state.counters.tilesRemoved != 0) {
        engine::settle(game_);
    }
    state_ = ReplayState::Idle;
    host_.closePanel();
    game_.replayActive = false;
}

void ReplayDriver::replayClipboard() {
    // The clipboard ends lines with LF alone, which the reader takes as CR LF; its text is
    // converted and read a line at a time, as the steps come due.
    startReplay(StepReader(host_.clipboardPieces(), ScriptForm::Clipboard));
}

void ReplayDriver::showInstructions() {
    namespace texts = engine::texts;
    host_.showInfo(
        texts::format(TextId::Instructions, {texts::text(TextId::MakerMessenger),
                                             texts::kMakerMessengerNumber, texts::kMakerEmail}));
}

} // namespace replay
