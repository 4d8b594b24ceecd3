// Tile looks as painted, the hover tracking, and the glide's frames.
#include "ui_fixture.h"

#include <QTest>

namespace {

using uitest::WindowTest;

// Converts to RGB32 so each pixel read back compares as a plain opaque colour, whatever format the
// grab produced.
QImage grabTile(ui::TileWidget* t) {
    return t->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor at(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// Scans the rectangle inclusively, from top() to bottom() and left() to right(), and stops at the
// first exact match.
bool hasPixel(const QImage& image, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (at(image, x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Installs itself as an event filter on the widget, so it must not outlive that widget.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    // Counts Paint events only and returns false, so every event still reaches the tile.
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Guards the replay's cost: a look or colour the tile already has is not painted again, while
// a change still is.
TEST_F(WindowTest, TilesRepaintOnlyWhenTheirLookChanges) {
    // Painting the Selected look first and pumping events settles any paint it causes before the
    // counter starts.
    ui::TileWidget* t = tile(45);
    t->setLook(engine::TileLook::Selected);
    QCoreApplication::processEvents();
    PaintCounter counter(t);
    // The same look again and slot 0 set to the colour it already holds: neither is a change, so
    // no paint may follow.
    t->setLook(engine::TileLook::Selected);
    t->setColour(0, t->colours()[0]);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    // A real change of look; its paint may arrive only on a later event pass, so the test waits
    // rather than checking at once.
    t->setLook(engine::TileLook::Normal);
    ASSERT_TRUE(uitest::waitFor([&] { return counter.paints > 0; }, 5000));
}

// Guards the painting rules: gradient edges and middle, each border style's rings, the caption.
TEST_F(WindowTest, TilesPaintTheirLooks) {
    struct Ring {
        int inset;
        QColor topLeft, bottomRight;
    };
    struct Case {
        engine::TileLook look;
        int border;
        QColor edge;
        std::vector<Ring> rings;
    };
    // Each case pairs a border width with its rings, one per inset from 0 to border − 1, read at
    // the midpoints of the 50-pixel tile's four sides.
    const std::vector<Case> cases = {
        {engine::TileLook::Normal, 1, ui::kYellow, {{0, ui::kEdgeShadow, ui::kEdgeHighlight}}},
        {engine::TileLook::Selected,
         2,
         ui::kBlue,
         {{0, ui::kEdgeShadow, ui::kEdgeHighlight}, {1, ui::kEdgeDarkShadow, ui::kEdgeLight}}},
        {engine::TileLook::Hover,
         3,
         ui::kYellow,
         {{0, ui::kEdgeLight, ui::kEdgeDarkShadow},
          {1, ui::kEdgeHighlight, ui::kEdgeShadow},
          {2, ui::kEdgeFace, ui::kEdgeFace}}},
    };
    for (const Case& c : cases) {
        ui::TileWidget* t = tile(45);
        // Going through Normal first makes the next setLook a real change even when the previous
        // case left the same look.
        t->setLook(engine::TileLook::Normal);
        t->setLook(c.look);
        const QImage image = grabTile(t);
        const int b = c.border;
        // The inner square spans b to 49 − b; for border 3 that is 44 columns, x = 3 to 46, so w /
        // 2 = 22 lands on x = 25.
        const int w = 50 - 2 * b;
        const std::string label = std::to_string(b);
        EXPECT_EQ(at(image, b, 25), c.edge) << label;             // inner left column
        EXPECT_EQ(at(image, b + w / 2, 40), ui::kWhite) << label; // column 24 of the gradient
        // The last inner column must match the shared gradient rule for column w − 1 of w, tying
        // the painting to gradientColumn.
        EXPECT_EQ(at(image, b + w - 1, 5), ui::gradientColumn(t->colours(), w - 1, w)) << label;
        for (const Ring& r : c.rings) {
            EXPECT_EQ(at(image, 25, r.inset), r.topLeft) << label << " top " << r.inset;
            EXPECT_EQ(at(image, r.inset, 25), r.topLeft) << label << " left " << r.inset;
            EXPECT_EQ(at(image, 25, 49 - r.inset), r.bottomRight) << label << " bottom " << r.inset;
            EXPECT_EQ(at(image, 49 - r.inset, 25), r.bottomRight) << label << " right " << r.inset;
        }
        EXPECT_TRUE(hasPixel(image, QRect(b, b, w, w), ui::kMagenta)) << label;
    }
}

// Hovering 13 twice yields only two hover cues, so a repeated hover on the same tile neither
// sounds nor raises it again.
TEST_F(WindowTest, HoverRaisesEachTileOnceAndRestoresThePreviousBorder) {
    hover(12);
    hover(13);
    hover(13);
    EXPECT_EQ(tile(13)->borderStyle(), ui::BorderStyle::Raised);
    EXPECT_EQ(tile(12)->borderStyle(), ui::BorderStyle::ThinSunken);
    EXPECT_EQ(std::count(cues.begin(), cues.end(), engine::SoundCue::Hover), 2);
    hover(12);
    EXPECT_EQ(tile(13)->borderStyle(), ui::BorderStyle::ThinSunken);
    EXPECT_EQ(tile(12)->borderStyle(), ui::BorderStyle::Raised);
    EXPECT_EQ(tile(13)->colours()[0], ui::kYellow); // the colours stay
    EXPECT_EQ(window->board().lastHovered(), 12);
}

// After the pick, tile 12 keeps its blue first colour and its thin sunken border, and hovering
// back over it plays no cue.
TEST_F(WindowTest, TheFirstPickNeitherRaisesNorSoundsAndKeepsItsColours) {
    hover(12);
    click(12);
    hover(13);
    EXPECT_EQ(tile(12)->borderStyle(), ui::BorderStyle::ThinSunken);
    EXPECT_EQ(tile(12)->colours()[0], ui::kBlue);
    cues.clear();
    hover(12);
    EXPECT_TRUE(cues.empty());
    EXPECT_EQ(tile(12)->borderStyle(), ui::BorderStyle::ThinSunken);
}

// The busy flag is set directly on the game state and cleared at the end, so the window is left as
// it was for TearDown.
TEST_F(WindowTest, NoHoverWhileAMoveIsResolved) {
    hover(12);
    window->game().state.busy = true;
    cues.clear();
    hover(13);
    EXPECT_TRUE(cues.empty());
    EXPECT_EQ(tile(13)->borderStyle(), ui::BorderStyle::ThinSunken);
    EXPECT_EQ(window->board().lastHovered(), 12);
    window->game().state.busy = false;
}

// The pointer was last over 91; after the pair resolves, hovering tile 1 must count as a fresh
// hover, raising it and sounding exactly one cue.
TEST_F(WindowTest, AfterAMoveTheTileUnderThePointerHoversAgain) {
    hover(91);
    click(1);
    click(91); // removes 92; tile 1 now stands where 91 was clicked
    cues.clear();
    hover(1);
    EXPECT_EQ(tile(1)->borderStyle(), ui::BorderStyle::Raised);
    EXPECT_EQ(cues, std::vector<engine::SoundCue>{engine::SoundCue::Hover});
}

// Records each position a tile moves to.
class MoveRecorder : public QObject {
public:
    explicit MoveRecorder(QWidget* w) { w->installEventFilter(this); }
    std::vector<QPoint> positions;
    std::function<void()> onFirst;

protected:
    // onFirst runs at the first Move event, before that position is recorded, so it sees the
    // stacking at the glide's start; false lets the move through.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Move) {
            if (positions.empty() && onFirst) {
                onFirst();
            }
            positions.push_back(static_cast<QWidget*>(o)->pos());
        }
        return false;
    }
};

// Guards the glide's frames as the player sees them, and the stacking of the two picks.
TEST_F(WindowTest, TheGlideMovesBothTilesInTenEqualFramesSecondInFront) {
    struct Case {
        int first, second;
        QPoint step;
    };
    // Steps are a tenth of the distance between homes: 1 to 91 is 450 px down, giving 45; 1 to 2
    // gives 5; 3 to 1 gives −10.
    for (const Case c : {Case{1, 91, {0, 45}}, Case{1, 2, {5, 0}}, Case{3, 1, {-10, 0}}}) {
        // A new game per case puts every tile back on its home before the positions are recorded.
        engine::newGame(window->game());
        MoveRecorder first(tile(c.first));
        MoveRecorder second(tile(c.second));
        const QPoint start = tile(c.first)->pos();
        // A later index among the window's children is higher in the stacking, so the indices show
        // which tile is drawn in front.
        int firstIndex = -1, secondIndex = -1, highestOther = -1;
        first.onFirst = [&] {
            const QObjectList kids = window->children();
            for (int i = 0; i < kids.size(); ++i) {
                auto* t = qobject_cast<ui::TileWidget*>(kids[i]);
                if (t == tile(c.first)) {
                    firstIndex = i;
                } else if (t == tile(c.second)) {
                    secondIndex = i;
                } else if (t != nullptr && !t->destroyed()) {
                    highestOther = i;
                }
            }
        };
        click(c.first);
        click(c.second);
        const std::string label = std::to_string(c.first) + "/" + std::to_string(c.second);
        ASSERT_EQ(first.positions.size(), 10u) << label;
        ASSERT_EQ(second.positions.size(), 10u) << label;
        for (int f = 0; f < 10; ++f) {
            // Frame f sits at start + (f + 1) · step; frame 9 lands on the second tile's home, and
            // the second tile ends on start.
            EXPECT_EQ(first.positions[f], start + (f + 1) * c.step) << label << " frame " << f;
        }
        EXPECT_EQ(second.positions.back(), start) << label;
        EXPECT_GT(secondIndex, firstIndex) << label;
        EXPECT_GT(firstIndex, highestOther) << label;
        EXPECT_EQ(window->animations().glidePlan().firstDelta, c.step) << label;
    }
}

} // namespace
