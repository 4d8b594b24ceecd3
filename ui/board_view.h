// The board on screen: the tile components built from the board's cells, their mouse events,
// the hover look and the keyboard cursor with its assistive focus.
#pragma once

#include "engine/game.h"
#include "ui/board_cursor.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace ui {

class TileWidget;

// The board's place in the window's focus chain: an invisible widget under the tiles that
// takes the focus by Tab only (never by a click) and turns the keys of the keyboard cursor into
// signals. It draws nothing and lets every mouse event through to what lies below.
class BoardFocus : public QWidget {
    Q_OBJECT
public:
    explicit BoardFocus(QWidget* parent);

signals:
    void arrowPressed(ui::CursorDirection direction);
    // Space and Enter act as a left-button release on the cursor tile; the menu key and
    // Shift+F10 as a right-button release.
    void tileKeyPressed(Qt::MouseButton button);
    void focusChanged(bool in);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class BoardView : public QObject {
    Q_OBJECT
public:
    // The tiles are children of `window`, at its top left, above the board's focus stop that
    // this creates: made after the step box, it follows it in the focus chain. `ending` tells
    // when the program is ending: tile input is dropped from then on.
    BoardView(QWidget* window, engine::Game& game, std::function<bool()> ending);

    static constexpr int kTileSide = 50;
    // The grid's size on screen.
    static QSize gridSize() {
        return {engine::kBoardSide * kTileSide, engine::kBoardSide * kTileSide};
    }

    // Creates a tile component for every tile on the board, in its cell.
    void build();

    // ---- The view operations on tiles ----
    void setTileLook(engine::TileRef tile, engine::TileLook look);
    void setTileEnabled(engine::TileRef tile, bool enabled);
    void destroyTile(engine::TileRef tile);
    // A removed tile back in its cell on the board (undo): a new component, as build() makes.
    void restoreTile(engine::TileRef tile);
    // The hint's two tiles, marked until clearHintMarks() (a pick, undo, redo, a new board).
    void markHint(engine::TileRef first, engine::TileRef second);
    void clearHintMarks();

    // ---- Lookup ----
    // The live tile component bearing the number, or null once it is destroyed.
    TileWidget* tileWidget(int number) const;
    // The live tiles whose tag lies in low..high, in the window's component order.
    QList<TileWidget*> findByTag(int low, int high) const;
    TileWidget* templateLabel() const { return template_; }
    std::optional<int> lastHovered() const { return lastHovered_; }
    // The board's stop in the focus chain, which carries the keyboard cursor's keys.
    BoardFocus* boardFocus() const { return focus_; }

signals:
    // A right click on a tile asks for the menu at the pointer; the menu key at the tile.
    void menuRequested();
    void menuRequestedAt(QPoint globalPos);
    // A player's pick made a move that stands and the move has ended (not the winning pair,
    // which settles the game).
    void moveMade();

private:
    TileWidget* cloneTile();
    // A new component for a tile of the board, in its cell.
    TileWidget* makeTile(int number);
    void onTileReleased(TileWidget* tile, Qt::MouseButton button);
    void onTileMouseMove(TileWidget* tile);
    // The keyboard cursor: an arrow enters a tile as the pointer does; a tile key acts on the
    // cursor tile as that mouse button's release does.
    void onArrow(CursorDirection direction);
    void onTileKey(Qt::MouseButton button);
    // Puts assistive technology's focus on the cursor tile while the board has the focus.
    void updateCursorFocus();

    QWidget* window_;
    engine::Game& game_;
    std::function<bool()> ending_;
    TileWidget* template_ = nullptr;
    BoardFocus* focus_ = nullptr;
    std::array<QPointer<TileWidget>, engine::kTileCount> tiles_{};
    std::optional<int> lastHovered_;
    // Where the cursor's tile stood when it was removed: the next arrow moves on from there.
    std::optional<Cell> vacatedCursorCell_;
    std::optional<int> focusedTile_; // the tile announced as focused
    std::array<int, 2> hintMarks_{}; // the numbers of the marked tiles, 0 for none
};

} // namespace ui
