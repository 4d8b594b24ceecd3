// The main window: its parts, set-up and placement, the first start, and the program's end.
#include "main_window.h"

#include "ui/settings_store.h"
#include "ui/step_box.h"
#include "ui/tile_widget.h"
#include "ui/ui_texts.h"
#include "ui/x11_window.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <utility>

// The icon resource lives in this static library; it is registered before first use.
static void initIconResource() {
    Q_INIT_RESOURCE(icon);
}

namespace ui {

// ---- Placement -----------------------------------------------------------------------------

namespace {
// The form's size before the set-up fits it around the grid and the step box.
constexpr QSize kFormSize(627, 424);
// How far the window stands above the screen's vertical centre.
constexpr int kAboveCentre = 15;
} // namespace

QSize screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

QPoint centredTopLeft(QSize screen, QSize outer) {
    // Integer division truncates toward zero, also for a window larger than the screen.
    return {(screen.width() - outer.width()) / 2,
            (screen.height() - outer.height() - 2 * kAboveCentre) / 2};
}

// ---- The window and its parts --------------------------------------------------------------

MainWindow::MainWindow(engine::Clock& clock, Sleeper& sleeper)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint),
      game_(*this, clock), stepBox_(new StepBox(this)),
      board_(this, game_, [this] { return ending_; }),
      animations_(game_, board_, clock, sleeper, [this] { return ending_; }),
      replayHost_(*this, sleeper), driver_(game_, replayHost_),
      advisor_(game_, animations_, board_, driver_, [this] { return ending_; }), menu_(*this),
      tray_(*this), keeper_(*this) {
    initIconResource();
    // The form: a hidden window, centred, with the template label and the step box.
    setWindowTitle(QString::fromStdString(texts::formTitle()));
    setWindowIcon(windowIcon32());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(kFormSize);
    move(centredTopLeft(screenSize(), size()));

    connect(stepBox_, &StepBox::clipboardReplayRequested, this, [this] {
        if (!ending_) {
            driver_.replayClipboard();
        }
    });
    placementCheck_.setInterval(kPlacementCheckMs);
    connect(&placementCheck_, &QTimer::timeout, this, [this] { recentreOnceFramed(); });
    mapCheck_.setInterval(kMapCheckMs);
    connect(&mapCheck_, &QTimer::timeout, this, [this] {
        if (--mapChecksLeft_ <= 0 || !isVisible()) {
            mapCheck_.stop();
        }
        if (droppedByWindowManager(this)) {
            if (placedWhileHidden_) {
                watchCorner();
                watchPlacement();
            }
            mapAgain(this);
        }
    });
    connect(&board_, &BoardView::menuRequested, &menu_, &CommandMenu::popUp);
    connect(&board_, &BoardView::menuRequestedAt, &menu_, &CommandMenu::popUpAt);
    connect(&board_, &BoardView::moveMade, &advisor_, &MoveAdvisor::moveMade);
    // Once the board is on screen: the sound output opens (the window does not wait for it; the
    // player cannot ask for a cue before that), and the first replay is prepared.
    connect(
        this, &MainWindow::firstShown, this,
        [this] {
            if (!ending_) {
                cues_.open();
            }
        },
        Qt::QueuedConnection);
    connect(
        this, &MainWindow::firstShown, this,
        [this] {
            if (!ending_) {
                replayHost_.prepareFirstReplay();
            }
        },
        Qt::QueuedConnection);
    // Screen readers learn of status texts and refusals in the title bar as name changes.
    connect(this, &QWidget::windowTitleChanged, this, [this] {
        if (QAccessible::isActive()) {
            QAccessibleEvent event(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    });
}

MainWindow::~MainWindow() {
    // Nothing may wait on this window any more; a search stops (its thread is joined as the
    // advisor goes).
    ending_ = true;
    advisor_.cancel();
    engine::abandonGame(game_);
}

void MainWindow::start() {
    setUpMainWindow();
    if (ending_) {
        return;
    }
    // The game kept from the last run, after the rules of a first start.
    keeper_.start();
    winId(); // the native window, watched from before its first exposure
    windowHandle()->installEventFilter(this);
    show();
    recentreOnceFramed();
}

// ---- Set-up and placement ------------------------------------------------------------------

void MainWindow::setUpMainWindow() {
    if (ending_) {
        return;
    }
    // 1. The tiles, each in its cell.
    board_.build();
    // 2. The frame, measured before the window changes size.
    const QSize frame = frameGeometry().size() - size();
    // 3. The step box at the right of the grid.
    const QSize grid = BoardView::gridSize();
    stepBox_->move(grid.width(), 0);
    // 4. The window around grid and box; the frame stays fixed.
    const QSize outer(stepBox_->width() + stepBox_->x() + frame.width(),
                      grid.height() + frame.height());
    setFixedSize(outer - frame);
    // 5. The step box as high as the client area.
    stepBox_->resize(stepBox_->width(), height());
    // 6. Centred, 15 px above the middle of the whole screen.
    askedCorner_ = centredTopLeft(screenSize(), size() + frame);
    move(askedCorner_);
    // Before the first show (and while hidden in the tray) there is no frame to measure; once
    // the window manager frames the window it is centred again with its real outer size.
    recentrePending_ = frame == QSize(0, 0);
    centredFrame_ = size() + frame;
    watchOnShow_ = !isVisible();
    if (isVisible()) {
        watchPlacement();
    }
    // 7. The first start: the flag is written before the rules are shown.
    if (readFirstStartFlag() != kRulesShown) {
        writeFirstStartFlag(kRulesShown.toString());
        showRules();
    }
    // 8. The title and the tray icon.
    setTitle(texts::defaultTitle());
    tray_.install();
}

void MainWindow::watchPlacement() {
    sinceCentred_.start();
    placementCheck_.start();
}

void MainWindow::watchCorner() {
    cornerWatch_.start();
    cornerMovesLeft_ = kCornerMoves;
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    mapChecksLeft_ = kMapChecks;
    mapCheck_.start();
    // Placed while hidden (before the first show, or in the tray): the frame comes now; with a
    // frame known when it was placed, the window is centred already and must be seen there.
    placedWhileHidden_ = false;
    if (std::exchange(watchOnShow_, false)) {
        placedWhileHidden_ = !recentrePending_;
        if (placedWhileHidden_) {
            watchCorner();
        }
        watchPlacement();
    }
}

void MainWindow::recentreOnceFramed() {
    syncFrameMargins(this);
    const bool settling = sinceCentred_.isValid() && sinceCentred_.elapsed() < kFrameSettlingMs;
    if (!settling) {
        placementCheck_.stop(); // a frame still to come is seen on the window's events
    }
    const QSize frame = frameGeometry().size();
    if (frame == size()) {
        return; // not framed (yet)
    }
    if (settling && frame != centredFrame_) {
        recentrePending_ = true; // the frame settled on other extents: centre it again
    }
    if (recentrePending_) {
        recentrePending_ = false;
        centredFrame_ = frame;
        sinceCentred_.start();
        askedCorner_ = centredTopLeft(screenSize(), frame);
        move(askedCorner_);
        return;
    }
    if (cornerWatch_.isValid() && cornerWatch_.elapsed() < kCornerWatchMs && cornerMovesLeft_ > 0 &&
        windowHandle() != nullptr && windowHandle()->isExposed() &&
        frameGeometry().topLeft() != askedCorner_) {
        --cornerMovesLeft_;
        move(askedCorner_);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle()) {
        if (event->type() == QEvent::Expose && !shown_ && windowHandle()->isExposed()) {
            shown_ = true;
            emit firstShown();
        }
        if ((recentrePending_ || sinceCentred_.isValid()) &&
            (event->type() == QEvent::Expose || event->type() == QEvent::Move ||
             event->type() == QEvent::Resize)) {
            recentreOnceFramed();
        }
    }
    return QWidget::eventFilter(watched, event);
}

QIcon MainWindow::windowIcon32() const {
    QPixmap file(QStringLiteral(":/quorvane/icon32.png"));
    if (!file.isNull()) {
        QImage image = file.toImage().convertToFormat(QImage::Format_ARGB32);
        return QIcon(QPixmap::fromImage(image));
    }
    // A drawn stand-in, should the image not load: a yellow tile with a blue edge.
    constexpr int kSide = 32;
    constexpr int kEdgeInset = 2;
    constexpr int kFaceInset = 5;
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(kEdgeInset, kEdgeInset, kSide - 2 * kEdgeInset, kSide - 2 * kEdgeInset, kBlue);
    p.fillRect(kFaceInset, kFaceInset, kSide - 2 * kFaceInset, kSide - 2 * kFaceInset, kYellow);
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

// ---- Window commands -----------------------------------------------------------------------

void MainWindow::showRules() {
    messageBox(texts::translated(texts::kRules), Buttons::Ok);
}

void MainWindow::setKeepOnTop(bool on) {
    keepOnTop_ = on;
    if (QWindow* window = windowHandle()) {
        // Switched on the native window: QWidget::setWindowFlag would hide and re-place it.
        window->setFlag(Qt::WindowStaysOnTopHint, keepOnTop_);
    } else {
        setWindowFlag(Qt::WindowStaysOnTopHint, keepOnTop_);
    }
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && !ending_) {
        menu_.popUp();
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- GameView ------------------------------------------------------------------------------

void MainWindow::setTileLook(engine::TileRef tile, engine::TileLook look) {
    if (look == engine::TileLook::Selected) {
        // A pick: the hint has served, and the player has moved on from the warning.
        board_.clearHintMarks();
        advisor_.dropWarning();
    }
    board_.setTileLook(tile, look);
}

void MainWindow::setTileEnabled(engine::TileRef tile, bool enabled) {
    board_.setTileEnabled(tile, enabled);
}

void MainWindow::destroyTile(engine::TileRef tile) {
    board_.destroyTile(tile);
}

void MainWindow::setTitle(const std::string& text) {
    setWindowTitle(QString::fromStdString(text));
}

void MainWindow::playCue(engine::SoundCue cue) {
    cues_.play(cue, menu_.quietMode(), game_.replayActive);
}

void MainWindow::pickBlink(engine::TileRef first, engine::TileRef second) {
    animations_.pickBlink(first, second);
}

void MainWindow::swapGlide(engine::TileRef first, engine::TileRef second) {
    animations_.swapGlide(first, second);
}

void MainWindow::removalFlash(const std::string& text, engine::TileRef tile,
                              std::optional<engine::TileRef> second) {
    animations_.removalFlash(text, tile, second);
}

void MainWindow::showInfo(const std::string& text) {
    messageBox(QString::fromStdString(text), Buttons::Ok);
}

bool MainWindow::askOkCancel(const std::string& text) {
    return messageBox(QString::fromStdString(text), Buttons::OkCancel) == Answer::Ok;
}

void MainWindow::clearStepLog() {
    stepBox_->clearLog();
}

void MainWindow::appendStepLine(const std::string& firstCaption, const std::string& secondCaption) {
    advisor_.cancel(); // a legal swap changes the position searched
    stepBox_->appendLine(QString::fromStdString(firstCaption + "," + secondCaption));
}

void MainWindow::setSettleEnabled(bool enabled) {
    menu_.setSettleEnabled(enabled);
}

void MainWindow::quickSwap(engine::TileRef first, engine::TileRef second) {
    board_.clearHintMarks();
    animations_.quickSwap(first, second);
}

void MainWindow::restoreTile(engine::TileRef tile) {
    board_.restoreTile(tile);
}

void MainWindow::removeLastStepLine() {
    advisor_.cancel(); // undo changes the position searched
    stepBox_->removeLastLine();
}

void MainWindow::rebuildWindow() {
    advisor_.cancel(); // a new board
    setUpMainWindow();
}

void MainWindow::pumpEvents() {
    ui::pumpEvents();
}

void MainWindow::pastChanged() {
    keeper_.pastChanged();
}

void MainWindow::gameEnding(engine::GameEnd how) {
    keeper_.gameEnding(how);
}

// ---- Program end ---------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    // The close box ends the program; the window is taken down by exitProgram.
    event->ignore();
    exitProgram();
}

void MainWindow::exitProgram() {
    if (ending_) {
        return;
    }
    ending_ = true;
    // Every wait returns at once from now on, every box answers at once, and the move or
    // replay in progress unwinds without touching the board again.
    engine::abandonGame(game_);
    advisor_.cancel();
    driver_.setState(replay::ReplayState::Idle);
    setProgramEnding(true);
    replayHost_.closePanel();
    menu_.close();
    tray_.hide();
    hide();
    // exit() rather than quit(): quitting asks every window to close, and the replay panel
    // refuses.
    QCoreApplication::exit(0);
}

} // namespace ui
