// Playing from the keyboard: the cursor's moves on the board, the board in the focus chain, the
// hover rule by key, the tile keys, and a whole game won with arrows and Enter alone.
#include "ui_fixture.h"

#include "replay/solutions.h"
#include "ui/board_cursor.h"
#include "ui/step_box.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

namespace {

using ui::Cell;
using ui::CursorDirection;
using uitest::WindowTest;

constexpr CursorDirection kLeft = CursorDirection::Left;
constexpr CursorDirection kRight = CursorDirection::Right;
constexpr CursorDirection kUp = CursorDirection::Up;
constexpr CursorDirection kDown = CursorDirection::Down;

// ---- The cursor's moves --------------------------------------------------------------------

// A board with holes and a resting tile 100:
//   row 0: 1 . 3 4 5 6 7 8 9 10     (2 removed)
//   row 1: 11 12 13 . . . . . . .   (14..20 removed)
//   row 2: all removed
//   row 3: 31 .. 40
//   row 5: 51 .. 60, 55 removed
//   row 9: 91 .. 99, 100 disabled
engine::Board holeyBoard() {
    engine::Board board;
    std::vector<int> gone = {2, 55};
    for (int n = 14; n <= 30; ++n) {
        gone.push_back(n);
    }
    for (const int n : gone) {
        board.removeTile(engine::TileRef{n});
    }
    board.setEnabled(engine::TileRef{100}, false);
    return board;
}

// Guards the cursor's rule: along a row over holes, between rows that have tiles, the edges, a
// resting tile 100 passed over, the start with no cursor and the restart from a vacated cell.
TEST(CursorTarget, MovesAsTheTableSays) {
    struct Case {
        std::optional<Cell> from;
        CursorDirection direction;
        std::optional<int> expected;
        const char* what;
    };
    const std::vector<Case> cases = {
        {Cell{4, 4}, kRight, 46, "full row: the next cell"},
        {Cell{4, 4}, kDown, 54, "hole below: the row's tile nearest the column, left first"},
        {Cell{0, 0}, kRight, 3, "passes over the removed tile 2"},
        {Cell{0, 2}, kLeft, 1, "passes over the removed tile 2 leftwards"},
        {Cell{1, 2}, kRight, std::nullopt, "rest of the row empty: stays put"},
        {Cell{1, 2}, kDown, 33, "an empty row is passed over"},
        {Cell{3, 5}, kUp, 13, "row 1's tile nearest column 5"},
        {Cell{0, 9}, kRight, std::nullopt, "right edge"},
        {Cell{0, 0}, kLeft, std::nullopt, "left edge"},
        {Cell{0, 4}, kUp, std::nullopt, "top edge"},
        {Cell{9, 4}, kDown, std::nullopt, "bottom edge"},
        {Cell{9, 8}, kRight, std::nullopt, "the resting tile 100 is passed over: edge"},
        {Cell{8, 9}, kDown, 99, "the resting tile 100 is passed over: nearest in row 9"},
        {std::nullopt, kDown, 1, "no cursor: the tile nearest the top left"},
        {Cell{0, 1}, kDown, 12, "from the vacated cell of tile 2"},
        {Cell{2, 0}, kLeft, 11, "vacated cell, nothing that way: the nearest tile, upper first"},
    };
    const engine::Board board = holeyBoard();
    for (const Case& c : cases) {
        EXPECT_EQ(ui::cursorTarget(board, c.from, c.direction), c.expected) << c.what;
    }
    engine::Board noCorner = board;
    noCorner.removeTile(engine::TileRef{1});
    EXPECT_EQ(ui::cursorTarget(noCorner, std::nullopt, kLeft), 11) << "tile 1 gone: the nearest";
}

// Guards against tiles out of the cursor's reach on sparse boards late in a game: from every
// tile, the arrows reach every other enabled tile.
TEST(CursorTarget, EveryTileIsReachableOnRandomBoards) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    for (int round = 0; round < 300; ++round) {
        engine::Board board;
        std::vector<int> numbers(100);
        std::iota(numbers.begin(), numbers.end(), 1);
        std::shuffle(numbers.begin(), numbers.end(), random);
        const int removed = std::uniform_int_distribution<int>(40, 98)(random);
        for (int i = 0; i < removed; ++i) {
            board.removeTile(engine::TileRef{numbers[static_cast<std::size_t>(i)]});
        }
        std::set<int> all;
        for (int n = 1; n <= 100; ++n) {
            if (board.findTile(n)) {
                all.insert(n);
            }
        }
        for (const int start : all) {
            std::set<int> seen{start};
            std::deque<int> queue{start};
            while (!queue.empty()) {
                const engine::Tile& t = board.tile(engine::TileRef{queue.front()});
                queue.pop_front();
                for (const CursorDirection d : {kLeft, kRight, kUp, kDown}) {
                    const std::optional<int> next =
                        ui::cursorTarget(board, Cell{t.row, t.column}, d);
                    if (next && seen.insert(*next).second) {
                        queue.push_back(*next);
                    }
                }
            }
            ASSERT_EQ(seen, all) << "seed " << seed << ", round " << round << ", from " << start;
        }
    }
}

// ---- Keys through the real window ----------------------------------------------------------

class KeyboardTest : public WindowTest {
protected:
    // A key as the desktop delivers it: to the window, and from there to the focus widget.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), k, modifiers);
    }
    void focusBoard() {
        ASSERT_TRUE(uitest::waitFor([this] { return window->isActiveWindow(); }));
        ASSERT_EQ(QApplication::focusWidget(), window->stepBox());
        key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), window->board().boardFocus());
    }
    long hoverCues() const { return std::count(cues.begin(), cues.end(), engine::SoundCue::Hover); }
};

// Guards the focus chain: the step box keeps the window's first focus and a mouse click on a
// tile leaves the focus where it is; Tab and Shift+Tab move between step box and board.
TEST_F(KeyboardTest, TheBoardJoinsTheFocusChainWithoutTakingClicks) {
    ASSERT_TRUE(uitest::waitFor([this] { return window->isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), window->stepBox());
    click(12);
    EXPECT_EQ(QApplication::focusWidget(), window->stepBox());
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->board().boardFocus());
    click(45);
    EXPECT_EQ(QApplication::focusWidget(), window->board().boardFocus());
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->stepBox());
    // The arrows in the step box stay the step box's.
    const std::optional<int> cursor = window->board().lastHovered();
    key(Qt::Key_Down);
    EXPECT_EQ(window->board().lastHovered(), cursor);
}

// Guards the hover rule by key: one Hover cue per tile entered, the previous tile's border back
// to thin sunken, nothing on the first pick, nothing while busy; mouse and keys share the cursor.
TEST_F(KeyboardTest, ArrowsEnterTilesByTheHoverRule) {
    focusBoard();
    key(Qt::Key_Right); // no cursor yet: tile 1
    EXPECT_EQ(window->board().lastHovered(), 1);
    EXPECT_EQ(tile(1)->borderStyle(), ui::BorderStyle::Raised);
    key(Qt::Key_Right);
    EXPECT_EQ(window->board().lastHovered(), 2);
    EXPECT_EQ(tile(1)->borderStyle(), ui::BorderStyle::ThinSunken);
    EXPECT_EQ(tile(2)->borderStyle(), ui::BorderStyle::Raised);
    EXPECT_EQ(hoverCues(), 2);
    key(Qt::Key_Left);
    key(Qt::Key_Left); // the edge: nothing happens
    EXPECT_EQ(window->board().lastHovered(), 1);
    EXPECT_EQ(hoverCues(), 3);

    key(Qt::Key_Space); // picks tile 1
    EXPECT_EQ(window->game().state.firstPick, engine::TileRef{1});
    key(Qt::Key_Down);
    cues.clear();
    key(Qt::Key_Up); // back onto the first pick
    EXPECT_TRUE(cues.empty());
    EXPECT_EQ(tile(1)->borderStyle(), ui::BorderStyle::ThinSunken);
    EXPECT_EQ(tile(1)->colours()[0], ui::kBlue);
    EXPECT_EQ(tile(11)->borderStyle(), ui::BorderStyle::ThinSunken);

    window->game().state.busy = true;
    key(Qt::Key_Down);
    EXPECT_TRUE(cues.empty());
    EXPECT_EQ(window->board().lastHovered(), 1);
    EXPECT_EQ(tile(11)->borderStyle(), ui::BorderStyle::ThinSunken);
    window->game().state.busy = false;

    hover(45); // the mouse moves the same cursor
    key(Qt::Key_Right);
    EXPECT_EQ(window->board().lastHovered(), 46);
    EXPECT_EQ(tile(45)->borderStyle(), ui::BorderStyle::ThinSunken);
    EXPECT_EQ(hoverCues(), 2);
}

// Guards the tile keys: the menu key and Shift+F10 deselect the first pick with the Deselect cue
// and open the menu on another tile; Enter picks; a resting tile 100 takes no key.
TEST_F(KeyboardTest, TileKeysActAsTheMouseButtons) {
    QMenu* menu = window->commandMenu().menu();
    focusBoard();
    key(Qt::Key_Right);
    key(Qt::Key_Return);
    ASSERT_EQ(window->game().state.firstPick, engine::TileRef{1});
    cues.clear();
    key(Qt::Key_Menu);
    EXPECT_EQ(cues, std::vector<engine::SoundCue>{engine::SoundCue::Deselect});
    EXPECT_FALSE(window->game().state.firstPick.has_value());
    EXPECT_EQ(tile(1)->colours()[0], ui::kYellow);
    EXPECT_FALSE(menu->isVisible());

    key(Qt::Key_Enter);
    key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_FALSE(window->game().state.firstPick.has_value());
    EXPECT_FALSE(menu->isVisible());

    key(Qt::Key_Right);
    key(Qt::Key_Menu);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->geometry().contains(tile(2)->mapToGlobal(QPoint(26, 26)) + QPoint(2, 2)));
    menu->hide();
    key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    // 90 + 100 = 190(90): tile 90 goes, and tile 100 rests under the cursor.
    for (int i = 0; i < 9; ++i) {
        key(Qt::Key_Down);
    }
    for (int i = 0; i < 8; ++i) {
        key(Qt::Key_Right);
    }
    ASSERT_EQ(window->board().lastHovered(), 100);
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_EQ(window->board().lastHovered(), 100);
    ASSERT_FALSE(tile(100)->isEnabled());
    cues.clear();
    key(Qt::Key_Return);
    key(Qt::Key_Menu);
    EXPECT_TRUE(cues.empty());
    EXPECT_FALSE(window->game().state.firstPick.has_value());
    EXPECT_FALSE(menu->isVisible());
}

// Guards what assistive technology reads of a tile: a button named by its number, selected and
// checked while picked, unavailable while resting, focused while it is the cursor on the focused
// board, and the press action that picks it as a click does.
TEST_F(KeyboardTest, TilesTellAssistiveTechnologyTheirState) {
    const auto iface = [this](int n) { return QAccessible::queryAccessibleInterface(tile(n)); };
    ASSERT_NE(iface(45), nullptr);
    EXPECT_EQ(iface(45)->role(), QAccessible::Button);
    EXPECT_EQ(iface(45)->text(QAccessible::Name), QStringLiteral("45"));
    QAccessibleActionInterface* action = iface(45)->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    action->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(uitest::waitFor([this] { return window->game().state.firstPick.has_value(); }));
    EXPECT_EQ(window->game().state.firstPick, engine::TileRef{45});
    EXPECT_TRUE(iface(45)->state().selected);
    EXPECT_TRUE(iface(45)->state().checked);
    EXPECT_FALSE(iface(46)->state().checked);
    EXPECT_EQ(std::count(cues.begin(), cues.end(), engine::SoundCue::Click), 1);
    EXPECT_EQ(window->board().lastHovered(), std::nullopt); // the action does not move the cursor

    focusBoard();
    key(Qt::Key_Down);
    EXPECT_TRUE(iface(1)->state().focused);
    key(Qt::Key_Right);
    EXPECT_FALSE(iface(1)->state().focused);
    EXPECT_TRUE(iface(2)->state().focused);
    key(Qt::Key_Tab); // back to the step box: no tile has the focus
    EXPECT_FALSE(iface(2)->state().focused);

    // The pick put back, 100 + 30 = 130(30) rests tile 100, which then takes no press.
    click(45, Qt::RightButton);
    click(100);
    click(30);
    ASSERT_FALSE(tile(100)->isEnabled());
    EXPECT_TRUE(iface(100)->state().disabled);
    iface(100)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->game().state.firstPick.has_value());
}

// Counts the mouse events that reach any widget.
class MouseCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            ++count;
            break;
        default:
            break;
        }
        return false;
    }
};

// The shortest run of arrow keys that takes the cursor from one tile to another, planned with
// the cursor's own rule; the window must then land exactly there.
std::vector<Qt::Key> arrowsBetween(const engine::Board& board, int from, int to) {
    const std::map<CursorDirection, Qt::Key> keys = {
        {kLeft, Qt::Key_Left}, {kRight, Qt::Key_Right}, {kUp, Qt::Key_Up}, {kDown, Qt::Key_Down}};
    std::map<int, std::pair<int, Qt::Key>> cameFrom;
    std::deque<int> queue{from};
    cameFrom[from] = {0, Qt::Key_unknown};
    while (!queue.empty() && !cameFrom.count(to)) {
        const engine::Tile& t = board.tile(engine::TileRef{queue.front()});
        queue.pop_front();
        for (const auto& [direction, k] : keys) {
            const std::optional<int> next =
                ui::cursorTarget(board, Cell{t.row, t.column}, direction);
            if (next && !cameFrom.count(*next)) {
                cameFrom[*next] = {t.number, k};
                queue.push_back(*next);
            }
        }
    }
    std::vector<Qt::Key> path;
    if (cameFrom.count(to)) {
        for (int n = to; n != from; n = cameFrom[n].first) {
            path.insert(path.begin(), cameFrom[n].second);
        }
    }
    return path;
}

// A whole game without the mouse: built-in solution 3 entered with the arrow keys and Enter only
// ends in the victory report with its figures.
TEST_F(KeyboardTest, SolutionThreeByKeyboardAloneWins) {
    MouseCounter mouse;
    qApp->installEventFilter(&mouse);
    uitest::BoxAnswerer answerer;
    focusBoard();
    const std::string script(replay::kSolutions[2].script);
    std::istringstream lines(script);
    std::string line;
    int picks = 0;
    while (std::getline(lines, line)) {
        const int comma = static_cast<int>(line.find(','));
        for (const int target :
             {std::stoi(line.substr(0, comma)), std::stoi(line.substr(comma + 1))}) {
            if (!window->board().lastHovered()) {
                key(Qt::Key_Right); // a cursor whose tile was removed lands again
                ASSERT_TRUE(window->board().lastHovered().has_value());
            }
            for (const Qt::Key k :
                 arrowsBetween(window->game().board, *window->board().lastHovered(), target)) {
                key(k);
            }
            ASSERT_EQ(window->board().lastHovered(), target) << "line " << line;
            key(Qt::Key_Return);
            ++picks;
        }
        if (!answerer.texts.isEmpty()) {
            break;
        }
    }
    qApp->removeEventFilter(&mouse);
    EXPECT_EQ(picks, 2 * 99);
    EXPECT_EQ(mouse.count, 0);
    ASSERT_EQ(answerer.texts.size(), 1);
    uitest::expectWonInNinetyNineReport(answerer.texts[0]);
    EXPECT_EQ(window->board().findByTag(1, 100).size(), 100);
    EXPECT_EQ(window->game().state.counters.steps, 0);
    EXPECT_EQ(window->stepBox()->logText().toStdString(), script + "\r\n");
    // The board keeps the window's focus for the next game.
    EXPECT_EQ(window->focusWidget(), window->board().boardFocus());
}

} // namespace
