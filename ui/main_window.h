// The main window: owns the game and the window's parts, places the window, keeps the first-start
// rule, and ends the program. It is the game's view, each operation handed to the part that owns
// what it does.
#pragma once

#include "engine/game.h"
#include "replay/replay_driver.h"
#include "ui/board_view.h"
#include "ui/command_menu.h"
#include "ui/cue_player.h"
#include "ui/game_keeper.h"
#include "ui/move_advisor.h"
#include "ui/move_animations.h"
#include "ui/replay_host.h"
#include "ui/toolkit.h"
#include "ui/tray_icon.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>

namespace ui {

class StepBox;

// The whole primary screen (not the work area).
QSize screenSize();
// Where a window of the given outer size stands: centred, 15 px above the vertical centre.
QPoint centredTopLeft(QSize screen, QSize outer);

class MainWindow : public QWidget, public engine::GameView {
    Q_OBJECT
public:
    // The clock and sleeper drive every wait; the program passes the real ones.
    MainWindow(engine::Clock& clock, Sleeper& sleeper);
    ~MainWindow() override;

    // The set-up, then the window is shown.
    void start();

    // ---- The parts ----
    engine::Game& game() { return game_; }
    replay::ReplayDriver& driver() { return driver_; }
    MoveAdvisor& advisor() { return advisor_; }
    BoardView& board() { return board_; }
    StepBox* stepBox() const { return stepBox_; }
    MoveAnimations& animations() { return animations_; }
    CuePlayer& cues() { return cues_; }
    ReplayHost& replayHost() { return replayHost_; }
    CommandMenu& commandMenu() { return menu_; }
    TrayIcon& tray() { return tray_; }
    GameKeeper& keeper() { return keeper_; }

    // ---- Window commands ----
    void showRules();
    // The window's always-on-top state (the check mark of "保持最前").
    void setKeepOnTop(bool on);
    bool keepOnTop() const { return keepOnTop_; }
    // Ends the program: every wait and box returns at once, and the windows go.
    void exitProgram();
    bool programEnding() const { return ending_; }

    // ---- engine::GameView, each handed to the part that does it ----
    void setTileLook(engine::TileRef tile, engine::TileLook look) override;
    void setTileEnabled(engine::TileRef tile, bool enabled) override;
    void destroyTile(engine::TileRef tile) override;
    void setTitle(const std::string& text) override;
    void playCue(engine::SoundCue cue) override;
    void pickBlink(engine::TileRef first, engine::TileRef second) override;
    void swapGlide(engine::TileRef first, engine::TileRef second) override;
    void removalFlash(const std::string& text, engine::TileRef tile,
                      std::optional<engine::TileRef> second) override;
    void showInfo(const std::string& text) override;
    bool askOkCancel(const std::string& text) override;
    void clearStepLog() override;
    void appendStepLine(const std::string& firstCaption, const std::string& secondCaption) override;
    void setSettleEnabled(bool enabled) override;
    void quickSwap(engine::TileRef first, engine::TileRef second) override;
    void restoreTile(engine::TileRef tile) override;
    void removeLastStepLine() override;
    void rebuildWindow() override;
    void pumpEvents() override;
    void pastChanged() override;
    void gameEnding(engine::GameEnd how) override;

signals:
    // The window has been exposed on screen for the first time.
    void firstShown();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The set-up of a board: the tiles, the window's size and place, the first-start rules,
    // the title and the tray icon.
    void setUpMainWindow();
    void recentreOnceFramed();
    // Placed while hidden: once the window is on the screen in its frame, it must stand where it
    // was asked to. A window manager still withdrawing the window when it was shown again (from
    // the tray, at once) may take up the place the window had before instead, now or when it
    // maps the window again. For a moment after the show (and a remap) a window seen elsewhere
    // is moved back, at most kCornerMoves times, so that a player who drags it at once is
    // followed after that.
    void watchCorner();
    // Watches the frame for a while after the window was placed or shown (see centredFrame_).
    void watchPlacement();
    QIcon windowIcon32() const;

    bool ending_ = false;
    bool keepOnTop_ = false;
    bool recentrePending_ = false;
    // The frame's size when the window was last centred or shown, and since when: a window
    // manager may settle its frame's extents only after the first framing (mutter first gives
    // its invisible resize borders), or frame a window shown again from the tray only after it
    // is exposed, with no move or resize of its own to tell; a frame of another size soon after
    // is centred again. The frame is looked at on the window's events, and every
    // kPlacementCheckMs meanwhile.
    QSize centredFrame_;
    QElapsedTimer sinceCentred_;
    QTimer placementCheck_;
    // A moment after each show: whether the window manager dropped the window (see
    // droppedByWindowManager), to map it again; a few times at most.
    QTimer mapCheck_;
    int mapChecksLeft_ = 0;
    static constexpr int kMapCheckMs = 300;
    static constexpr int kMapChecks = 3;
    bool watchOnShow_ = false; // placed while hidden: watched from the next show on
    // Where the frame's corner was last asked to stand; whether the window was centred while
    // hidden, before this show; since when and how often more it is moved back there.
    QPoint askedCorner_;
    bool placedWhileHidden_ = false;
    QElapsedTimer cornerWatch_;
    int cornerMovesLeft_ = 0;
    static constexpr int kCornerWatchMs = 1500;
    static constexpr int kCornerMoves = 2;
    static constexpr int kFrameSettlingMs = 3000;
    static constexpr int kPlacementCheckMs = 50;
    bool shown_ = false;

    // The parts, in the order they are made: each may use those above it.
    engine::Game game_;
    StepBox* stepBox_;
    BoardView board_;
    MoveAnimations animations_;
    CuePlayer cues_;
    ReplayHost replayHost_;
    replay::ReplayDriver driver_;
    MoveAdvisor advisor_;
    CommandMenu menu_;
    TrayIcon tray_;
    GameKeeper keeper_;
};

} // namespace ui
