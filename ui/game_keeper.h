// The game kept across runs and the player's records, on the window's game: kept after every
// move, undo and redo, brought back at start, and the records counted as games end.
#pragma once

#include "engine/game.h"
#include "keep/file_writer.h"
#include "keep/kept_game.h"
#include "keep/records.h"
#include "keep/state_files.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace ui {

class MainWindow;

class GameKeeper : public QObject {
    Q_OBJECT
public:
    explicit GameKeeper(MainWindow& window);
    // Waits for the writes asked for so far: the program's end loses no move.
    ~GameKeeper() override;

    // At start, once the board is set up: the lock, the records, and the kept game back on the
    // board. A note for the title (the game back, a file that could not be read, a second
    // copy) shows for a moment.
    void start();
    // The engine's hooks (GameView::pastChanged, gameEnding).
    void pastChanged();
    void gameEnding(engine::GameEnd how);
    // The "records" command: the box, with the way to clear them.
    void showRecords();

    const keep::Records& records() const { return records_; }
    // Whether this copy keeps the game (it holds the lock); false for a second copy.
    bool keeping() const { return lock_.held(); }
    bool secondCopy() const { return secondCopy_; }
    std::string keptGamePath() const { return stateFolder_ + "/" + keep::kKeptGameFile; }
    std::string recordsPath() const { return dataFolder_ + "/" + keep::kRecordsFile; }
    // Returns once the files asked for are written (tests, benchmarks).
    void flush() { writer_.flush(); }

    // How long a note stays in the title.
    static constexpr int kNoteMs = 5000;

private:
    // Takes the lock if no copy holds it yet; false when this copy may not write.
    bool mayWrite();
    void restoreKeptGame(const keep::KeptGame& kept, const keep::RestoredGame& restored);
    void loadRecords(QString& note);
    void writeRecords();
    void showNote(const QString& note);
    QString recordsText() const;
    QString recordTitle(const std::vector<keep::RecordKind>& set, bool helped) const;
    std::int64_t elapsedMs() const;

    MainWindow& window_;
    engine::Game& game_;
    std::string stateFolder_;
    std::string dataFolder_;
    keep::InstanceLock lock_;
    bool secondCopy_ = false;
    // The kept file found at the start has been dealt with: brought back, moved aside or not
    // there. Until then (the folder unusable at the start) nothing may write over it.
    bool keptFileSettled_ = false;
    // The game on the board came from a replay: it is not kept, and its end is not counted.
    bool replayGame_ = false;
    // The board generation whose end was counted (a settlement's report may be open while a new
    // game replaces the same game).
    std::optional<std::uint64_t> countedGeneration_;
    keep::Records records_;
    // A records file that could not be read and is still in place: never written over.
    bool badRecordsInPlace_ = false;
    QString pendingRecordTitle_;
    keep::FileWriter writer_;
};

} // namespace ui
