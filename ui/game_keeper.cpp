// The kept game and the records on the window's game.
#include "game_keeper.h"

#include "keep/kept_game.h"
#include "ui/board_view.h"
#include "ui/keep_texts.h"
#include "ui/main_window.h"
#include "ui/step_box.h"
#include "ui/toolkit.h"
#include "ui/ui_texts.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace ui {

namespace {

const char* environment(const char* name) {
    return std::getenv(name);
}

QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

GameKeeper::GameKeeper(MainWindow& window)
    : window_(window), game_(window.game()), stateFolder_(keep::stateFolder(environment)),
      dataFolder_(keep::dataFolder(environment)) {}

GameKeeper::~GameKeeper() = default;

// ---- Start ---------------------------------------------------------------------------------

void GameKeeper::start() {
    QString note;
    switch (lock_.acquire(stateFolder_)) {
    case keep::InstanceLock::Outcome::Held:
        break;
    case keep::InstanceLock::Outcome::Busy:
        secondCopy_ = true;
        note = texts::translated(texts::kSecondCopy);
        break;
    case keep::InstanceLock::Outcome::Unavailable:
        break; // tried again at the first move; until then nothing is kept
    }
    loadRecords(note);
    keptFileSettled_ = lock_.held();
    if (lock_.held()) {
        const std::string path = keptGamePath();
        const keep::ReadResult read = keep::readFile(path, keep::kMaxKeptFileBytes);
        std::optional<keep::KeptGame> kept;
        std::optional<keep::RestoredGame> restored;
        if (read.status == keep::ReadStatus::Read) {
            kept = keep::parseKeptGame(read.text);
            if (kept) {
                restored = keep::replayKeptGame(*kept);
            }
        }
        if (restored) {
            restoreKeptGame(*kept, *restored);
            note = texts::translated(texts::kGameRestored).arg(game_.state.counters.steps);
        } else if (read.status != keep::ReadStatus::Missing) {
            // Never trusted and never deleted: the player (or a bug report) may want it.
            const std::optional<std::string> aside = keep::moveAside(path);
            note = texts::translated(texts::kGameNotRestored)
                       .arg(aside ? fromUtf8(*aside) : fromUtf8(path));
        }
    }
    if (!note.isEmpty()) {
        showNote(note);
    }
}

void GameKeeper::restoreKeptGame(const keep::KeptGame& kept, const keep::RestoredGame& restored) {
    BoardView& board = window_.board();
    for (int n = 1; n <= engine::kTileCount; ++n) {
        board.destroyTile(engine::TileRef{n});
    }
    game_.board = restored.board;
    game_.state = restored.state;
    // The clock goes on from the time kept; 0 would mean "not started".
    game_.state.startTime = std::max<std::int64_t>(1, game_.clock.uptimeMs() - kept.elapsedMs);
    game_.history = restored.history;
    game_.help = kept.help;
    board.build();
    QStringList lines;
    for (const keep::KeptMove& m : kept.done) {
        lines << fromUtf8(engine::tileCaption(m.first) + "," + engine::tileCaption(m.second));
    }
    StepBox* log = window_.stepBox();
    log->clearLog();
    log->appendLines(lines);
    window_.setSettleEnabled(true);
}

void GameKeeper::loadRecords(QString& note) {
    const std::string path = recordsPath();
    const keep::ReadResult read = keep::readFile(path, keep::kMaxRecordsFileBytes);
    if (read.status == keep::ReadStatus::Missing) {
        return;
    }
    if (read.status == keep::ReadStatus::Read) {
        if (const auto records = keep::parseRecords(read.text)) {
            records_ = *records;
            return;
        }
    }
    // A second copy only reads: the file is the first copy's to move.
    if (secondCopy_) {
        return;
    }
    const std::optional<std::string> aside = keep::moveAside(path);
    badRecordsInPlace_ = !aside;
    const QString line =
        texts::translated(texts::kRecordsNotRead).arg(aside ? fromUtf8(*aside) : fromUtf8(path));
    note = note.isEmpty() ? line : note + texts::translated(texts::kRecordSeparator) + line;
}

void GameKeeper::showNote(const QString& note) {
    window_.setTitle(note.toStdString());
    QTimer::singleShot(kNoteMs, this, [this, note] {
        if (window_.windowTitle() == note) {
            window_.setTitle(texts::defaultTitle());
        }
    });
}

// ---- Keeping -------------------------------------------------------------------------------

bool GameKeeper::mayWrite() {
    if (secondCopy_) {
        return false;
    }
    const bool heldBefore = lock_.held();
    switch (lock_.acquire(stateFolder_)) {
    case keep::InstanceLock::Outcome::Held:
        if (!heldBefore && !keptFileSettled_) {
            // The folder became usable only now: a game kept there before this start was never
            // brought back, and this game's first write would replace it. It is moved aside
            // instead, never lost.
            if (keep::readFile(keptGamePath(), 0).status != keep::ReadStatus::Missing) {
                keep::moveAside(keptGamePath());
            }
        }
        keptFileSettled_ = true;
        return true;
    case keep::InstanceLock::Outcome::Busy:
        // Another copy started while this one could not take the lock: it keeps the game.
        secondCopy_ = true;
        return false;
    case keep::InstanceLock::Outcome::Unavailable:
        return false;
    }
    return false;
}

std::int64_t GameKeeper::elapsedMs() const {
    const std::int64_t start = game_.state.startTime;
    return start == 0 ? 0 : std::max<std::int64_t>(0, game_.clock.uptimeMs() - start);
}

void GameKeeper::pastChanged() {
    const engine::History& past = game_.history;
    const bool noPast = past.done.empty() && past.undone.empty();
    if (noPast) {
        replayGame_ = false; // a new board: whatever comes next is a game of its own
        if (!pendingRecordTitle_.isEmpty()) {
            window_.setTitle(std::exchange(pendingRecordTitle_, QString()).toStdString());
        }
    } else if (game_.replayActive && !game_.finishActive) {
        replayGame_ = true;
    }
    if (!mayWrite()) {
        return;
    }
    // A cleared board is a won game, settled at once: never kept, even for that moment.
    const bool won = game_.state.counters.tilesRemoved >= engine::kTileCount;
    if (noPast || replayGame_ || won) {
        writer_.remove(keptGamePath());
        return;
    }
    writer_.write(keptGamePath(), keep::serialise(keep::keptFrom(game_, elapsedMs())));
}

// ---- Records -------------------------------------------------------------------------------

void GameKeeper::gameEnding(engine::GameEnd how) {
    if (countedGeneration_ == game_.generation) {
        return;
    }
    countedGeneration_ = game_.generation;
    if (mayWrite() && how == engine::GameEnd::Settled) {
        writer_.remove(keptGamePath()); // the report is about to show: the game is over
    }
    const engine::GameCounters& c = game_.state.counters;
    // A replay's reset ends the player's game (counted); the replay's own game is not.
    if (replayGame_ || secondCopy_ || (how == engine::GameEnd::Replaced && c.tilesRemoved == 0)) {
        return;
    }
    const keep::GameResult result{c.tilesRemoved, c.steps, elapsedMs(),
                                  c.tilesRemoved == engine::kTileCount, game_.help.any()};
    const std::vector<keep::RecordKind> set = keep::addGame(records_, result);
    writeRecords();
    if (!set.empty() && how == engine::GameEnd::Settled) {
        // Shown once the new board stands, after the report. A game dropped for a new one has
        // no report, and its new board keeps the usual title.
        pendingRecordTitle_ = recordTitle(set, result.helped);
    }
}

void GameKeeper::writeRecords() {
    if (badRecordsInPlace_) {
        // The bad copy is never written over: it goes aside first, or the records wait.
        if (!keep::moveAside(recordsPath())) {
            return;
        }
        badRecordsInPlace_ = false;
    }
    writer_.write(recordsPath(), keep::serialise(records_));
}

QString GameKeeper::recordTitle(const std::vector<keep::RecordKind>& set, bool helped) const {
    const keep::BestGames& b = helped ? records_.helped : records_.unaided;
    QStringList items;
    for (const keep::RecordKind kind : set) {
        switch (kind) {
        case keep::RecordKind::MostRemoved:
            items << texts::translated(texts::kRecordMostRemoved).arg(*b.mostRemoved);
            break;
        case keep::RecordKind::BestPace:
            items << texts::translated(texts::kRecordBestPace)
                         .arg(fromUtf8(engine::formatDuration(b.bestPace->msPerTile())));
            break;
        case keep::RecordKind::FastestWin:
            items << texts::translated(texts::kRecordFastestWin)
                         .arg(fromUtf8(
                             engine::formatDuration(static_cast<double>(*b.fastestWinMs))));
            break;
        case keep::RecordKind::FewestWinMoves:
            items << texts::translated(texts::kRecordFewestMoves).arg(*b.fewestWinMoves);
            break;
        }
    }
    return texts::translated(texts::kNewRecords)
        .arg(texts::translated(helped ? texts::kRecordHelped : texts::kRecordUnaided),
             items.join(texts::translated(texts::kRecordSeparator)));
}

QString GameKeeper::recordsText() const {
    const QString none = texts::translated(texts::kNoRecord);
    const auto group = [&none](const keep::BestGames& b) {
        const auto duration = [](double ms) { return fromUtf8(engine::formatDuration(ms)); };
        return texts::translated(texts::kRecordsGroup)
            .arg(b.mostRemoved ? texts::translated(texts::kTilesCount).arg(*b.mostRemoved) : none,
                 b.bestPace ? duration(b.bestPace->msPerTile()) : none,
                 b.fastestWinMs ? duration(static_cast<double>(*b.fastestWinMs)) : none,
                 b.fewestWinMoves ? texts::translated(texts::kMovesCount).arg(*b.fewestWinMoves)
                                  : none);
    };
    return texts::translated(texts::kRecordsBox)
        .arg(QString::number(records_.played), QString::number(records_.won),
             group(records_.unaided), group(records_.helped));
}

void GameKeeper::showRecords() {
    if (messageBox(recordsText(), Buttons::OkOther,
                   texts::translated(texts::kClearRecordsButton)) != Answer::Other) {
        return;
    }
    if (messageBox(texts::translated(texts::kConfirmClearRecords), Buttons::OkCancel) !=
        Answer::Ok) {
        return;
    }
    records_ = {};
    if (!secondCopy_) {
        writeRecords();
    }
}

} // namespace ui
