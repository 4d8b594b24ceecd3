// The tiles on screen, their events, the hover look and the keyboard cursor.
#include "board_view.h"

#include "ui/tile_widget.h"

#include <QAccessible>
#include <QCursor>
#include <QKeyEvent>
#include <QTimer>

#include <string>
#include <utility>

namespace ui {

namespace {
// Where the form keeps the hidden template label.
constexpr QPoint kTemplatePlace(200, 120);
} // namespace

BoardView::BoardView(QWidget* window, engine::Game& game, std::function<bool()> ending)
    : window_(window), game_(game), ending_(std::move(ending)) {
    // The form's template label: hidden, never found as a tile, cloned for every tile.
    template_ = new TileWidget(window_);
    template_->setObjectName(QStringLiteral("数"));
    template_->setGeometry(QRect(kTemplatePlace, QSize(kTileSide, kTileSide)));
    template_->setCaption(QStringLiteral("99"));
    template_->setVisible(false);
    // The board's stop in the focus chain (after the step box, created before it, so the step
    // box keeps the focus the window opens with); it lies under the tiles, created later.
    focus_ = new BoardFocus(window_);
    focus_->setGeometry(QRect(QPoint(0, 0), gridSize()));
    connect(focus_, &BoardFocus::arrowPressed, this, &BoardView::onArrow);
    connect(focus_, &BoardFocus::tileKeyPressed, this, &BoardView::onTileKey);
    // Qt announces the board itself right after its focus-in handler; the cursor tile follows.
    connect(focus_, &BoardFocus::focusChanged, this, [this](bool in) {
        if (in) {
            QTimer::singleShot(0, this, &BoardView::updateCursorFocus);
        } else {
            updateCursorFocus();
        }
    });
}

TileWidget* BoardView::cloneTile() {
    TileWidget* tile = template_->clone();
    connect(tile, &TileWidget::released, this, &BoardView::onTileReleased);
    connect(tile, &TileWidget::mouseMoved, this, &BoardView::onTileMouseMove);
    connect(tile, &TileWidget::pressRequested, this, [this](TileWidget* t) {
        if (t->isEnabled()) {
            onTileReleased(t, Qt::LeftButton);
        }
    });
    return tile;
}

void BoardView::build() {
    vacatedCursorCell_.reset(); // a new board: the next arrow starts at the top left
    hintMarks_ = {};
    // In reading order of the cells, so the components stand in the board's order.
    for (int row = 0; row < engine::kBoardSide; ++row) {
        for (int column = 0; column < engine::kBoardSide; ++column) {
            const int n = game_.board.numberAt(row, column);
            if (n == 0) {
                continue;
            }
            makeTile(n);
        }
    }
}

TileWidget* BoardView::makeTile(int number) {
    const engine::Tile& t = game_.board.tile(engine::TileRef{number});
    TileWidget* tile = cloneTile();
    tile->move(t.column * kTileSide, t.row * kTileSide);
    tile->setCaption(QString::fromStdString(t.caption));
    tile->setNumber(number);
    tile->setEnabled(t.enabled);
    tile->show();
    tiles_[static_cast<std::size_t>(number - 1)] = tile;
    return tile;
}

void BoardView::restoreTile(engine::TileRef tile) {
    if (!game_.board.findTile(tile.number) || tileWidget(tile.number) != nullptr) {
        return;
    }
    makeTile(tile.number);
    updateCursorFocus();
}

void BoardView::markHint(engine::TileRef first, engine::TileRef second) {
    clearHintMarks();
    hintMarks_ = {first.number, second.number};
    for (const int n : hintMarks_) {
        if (TileWidget* w = tileWidget(n)) {
            w->setHintMarked(true);
        }
    }
}

void BoardView::clearHintMarks() {
    for (int& n : hintMarks_) {
        if (TileWidget* w = tileWidget(n)) {
            w->setHintMarked(false);
        }
        n = 0;
    }
}

// ---- Lookup --------------------------------------------------------------------------------

TileWidget* BoardView::tileWidget(int number) const {
    if (number < 1 || number > engine::kTileCount) {
        return nullptr;
    }
    TileWidget* tile = tiles_[static_cast<std::size_t>(number - 1)];
    return tile != nullptr && !tile->destroyed() ? tile : nullptr;
}

QList<TileWidget*> BoardView::findByTag(int low, int high) const {
    QList<TileWidget*> found;
    for (TileWidget* tile : window_->findChildren<TileWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!tile->destroyed() && tile->number() != 0 && tile->number() >= low &&
            tile->number() <= high) {
            found.append(tile);
        }
    }
    return found;
}

// ---- The view operations on tiles ----------------------------------------------------------

void BoardView::setTileLook(engine::TileRef tile, engine::TileLook look) {
    if (TileWidget* w = tileWidget(tile.number)) {
        w->setLook(look);
    }
}

void BoardView::setTileEnabled(engine::TileRef tile, bool enabled) {
    if (TileWidget* w = tileWidget(tile.number)) {
        w->setEnabled(enabled);
    }
}

void BoardView::destroyTile(engine::TileRef tile) {
    TileWidget* w = tileWidget(tile.number);
    if (w == nullptr) {
        return;
    }
    // Its own handler may be on the stack (a click that is still resolving): hide it, forget
    // it, and let the outer event loop free it.
    w->markDestroyed();
    w->hide();
    tiles_[static_cast<std::size_t>(tile.number - 1)] = nullptr;
    w->deleteLater();
    if (lastHovered_ == tile.number) {
        lastHovered_.reset();
        const engine::Tile& t = game_.board.tile(tile);
        vacatedCursorCell_ = Cell{t.row, t.column};
        updateCursorFocus();
    }
}

// ---- Tile events ---------------------------------------------------------------------------

void BoardView::onTileReleased(TileWidget* tile, Qt::MouseButton button) {
    // A destroyed tile's late events, and every event once the program is ending, are dropped.
    if (ending_() || tile->destroyed() || tileWidget(tile->number()) != tile) {
        return;
    }
    const engine::TileRef ref{tile->number()};
    if (button == Qt::LeftButton) {
        const std::uint64_t generation = game_.generation;
        const std::size_t moves = game_.history.done.size();
        const bool replay = game_.replayActive;
        engine::clickTile(game_, ref);
        if (!replay && !ending_() && game_.generation == generation &&
            game_.history.done.size() > moves) {
            emit moveMade();
        }
    } else if (button == Qt::RightButton && engine::rightClickTile(game_, ref)) {
        emit menuRequested();
    }
}

void BoardView::onTileMouseMove(TileWidget* tile) {
    if (ending_() || tile->destroyed() || game_.state.busy) {
        return;
    }
    const int number = tile->number();
    if (lastHovered_ == number) {
        return;
    }
    if (lastHovered_) {
        if (TileWidget* previous = tileWidget(*lastHovered_)) {
            previous->setBorderStyle(BorderStyle::ThinSunken);
        }
    }
    if (game_.state.firstPick != engine::TileRef{number}) {
        tile->setLook(engine::TileLook::Hover);
        game_.view.playCue(engine::SoundCue::Hover);
    }
    lastHovered_ = number;
    vacatedCursorCell_.reset();
    updateCursorFocus();
}

// ---- The keyboard cursor -------------------------------------------------------------------

void BoardView::onArrow(CursorDirection direction) {
    if (ending_() || game_.state.busy) {
        return;
    }
    std::optional<Cell> from = vacatedCursorCell_;
    if (lastHovered_) {
        const engine::Tile& t = game_.board.tile(engine::TileRef{*lastHovered_});
        from = Cell{t.row, t.column};
    }
    if (const std::optional<int> target = cursorTarget(game_.board, from, direction)) {
        if (TileWidget* tile = tileWidget(*target)) {
            onTileMouseMove(tile);
        }
    }
}

void BoardView::onTileKey(Qt::MouseButton button) {
    TileWidget* tile = lastHovered_ ? tileWidget(*lastHovered_) : nullptr;
    // A disabled tile takes no key, as it takes no click.
    if (ending_() || tile == nullptr || !tile->isEnabled()) {
        return;
    }
    if (button == Qt::LeftButton) {
        onTileReleased(tile, Qt::LeftButton);
    } else if (engine::rightClickTile(game_, engine::TileRef{tile->number()})) {
        // The menu opens at the tile, as it opens at the pointer for a right click.
        emit menuRequestedAt(tile->mapToGlobal(QPoint(tile->width() / 2, tile->height() / 2)));
    }
}

void BoardView::updateCursorFocus() {
    const std::optional<int> now =
        focus_->hasFocus() && lastHovered_ && tileWidget(*lastHovered_) != nullptr ? lastHovered_
                                                                                   : std::nullopt;
    if (now == focusedTile_) {
        return;
    }
    if (focusedTile_) {
        if (TileWidget* previous = tileWidget(*focusedTile_)) {
            previous->setCursorFocus(false);
        }
    }
    focusedTile_ = now;
    if (!now) {
        return;
    }
    TileWidget* tile = tileWidget(*now);
    tile->setCursorFocus(true);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(tile, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

// ---- The board's focus --------------------------------------------------------------------

BoardFocus::BoardFocus(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void BoardFocus::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool repeated = event->isAutoRepeat();
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
            emit arrowPressed(CursorDirection::Left);
            return;
        case Qt::Key_Right:
            emit arrowPressed(CursorDirection::Right);
            return;
        case Qt::Key_Up:
            emit arrowPressed(CursorDirection::Up);
            return;
        case Qt::Key_Down:
            emit arrowPressed(CursorDirection::Down);
            return;
        // A held key is one press: a click never repeats by itself.
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!repeated) {
                emit tileKeyPressed(Qt::LeftButton);
            }
            return;
        case Qt::Key_Menu:
            if (!repeated) {
                emit tileKeyPressed(Qt::RightButton);
            }
            return;
        default:
            break;
        }
    } else if (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_F10) {
        if (!repeated) {
            emit tileKeyPressed(Qt::RightButton);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void BoardFocus::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit focusChanged(true);
}

void BoardFocus::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    emit focusChanged(false);
}

} // namespace ui
