// Window-manager behaviour that needs a real X server: the frame the set-up measures, the
// empty title bars, and the always-on-top switch.
#include "ui_fixture.h"

#include "ui/step_box.h"
#include "ui/ui_texts.h"

#include <QAction>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace {

using uitest::WindowTest;

xcb_connection_t* connection() {
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection(),
        xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply->atom;
    free(reply);
    return a;
}

// The bytes of a window property as the window manager reads them.
QByteArray property(QWidget* w, const char* name) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection(),
        xcb_get_property(connection(), 0, static_cast<xcb_window_t>(w->winId()), atom(name),
                         XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                     xcb_get_property_value_length(reply));
    free(reply);
    return bytes;
}

bool hasState(QWidget* w, const char* state) {
    const QByteArray atoms = property(w, "_NET_WM_STATE");
    const xcb_atom_t wanted = atom(state);
    for (qsizetype i = 0; i + 4 <= atoms.size(); i += 4) {
        xcb_atom_t a;
        memcpy(&a, atoms.constData() + i, 4);
        if (a == wanted) {
            return true;
        }
    }
    return false;
}

bool framed(QWidget* w) {
    return w->frameGeometry().size() != w->size();
}

// The window's outer rectangle as the window manager has it: the client area's place on the
// root window widened by _NET_FRAME_EXTENTS (left, right, top, bottom); empty while unframed.
QRect managerFrame(QWidget* w) {
    const QByteArray extents = property(w, "_NET_FRAME_EXTENTS");
    if (extents.size() != 4 * 4) {
        return {};
    }
    std::uint32_t e[4];
    memcpy(e, extents.constData(), sizeof e);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection())).data;
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        connection(),
        xcb_translate_coordinates(connection(), static_cast<xcb_window_t>(w->winId()), screen->root,
                                  0, 0),
        nullptr);
    if (place == nullptr) {
        return {};
    }
    const QRect client(place->dst_x, place->dst_y, w->width(), w->height());
    free(place);
    const auto m = [&](int i) { return static_cast<int>(e[i]); };
    return client.adjusted(-m(0), -m(2), m(1), m(3));
}

// Centred as the player sees it, and Qt's idea of the frame (which places the replay panel
// below the window) the same as the window manager's.
bool centredOnScreen(QWidget* w) {
    const QRect frame = managerFrame(w);
    return frame.isValid() && frame != QRect(w->geometry()) &&
           frame.topLeft() == ui::centredTopLeft(ui::screenSize(), frame.size()) &&
           w->frameGeometry() == frame;
}

std::string describePlacement(QWidget* w) {
    const QRect qt = w->frameGeometry();
    const QRect wm = managerFrame(w);
    return QStringLiteral("Qt's frame %1,%2 %3x%4; the window manager's %5,%6 %7x%8; client %9x%10")
        .arg(qt.x())
        .arg(qt.y())
        .arg(qt.width())
        .arg(qt.height())
        .arg(wm.x())
        .arg(wm.y())
        .arg(wm.width())
        .arg(wm.height())
        .arg(w->width())
        .arg(w->height())
        .toStdString();
}

// Guards the frame arithmetic with a real frame: the client area stays 564 × 500 and the
// outer rectangle is centred 15 px above the middle.
TEST_F(WindowTest, TheFramedWindowKeepsItsClientAreaAndIsCentred) {
    ASSERT_TRUE(uitest::waitFor([this] { return centredOnScreen(window.get()); }))
        << describePlacement(window.get());
    EXPECT_EQ(window->size(), QSize(564, 500));
    EXPECT_EQ(window->stepBox()->geometry(), QRect(500, 0, 64, 500));
    // A new game measures the frame again and keeps the size; a dragged window comes back.
    window->move(20, 30);
    ASSERT_TRUE(uitest::waitFor([this] {
        return managerFrame(window.get()).topLeft() == QPoint(20, 30) &&
               window->frameGeometry().topLeft() == QPoint(20, 30);
    })) << describePlacement(window.get());
    engine::newGame(window->game());
    EXPECT_EQ(window->size(), QSize(564, 500));
    ASSERT_TRUE(uitest::waitFor([this] { return centredOnScreen(window.get()); }))
        << describePlacement(window.get());
}

TEST_F(WindowTest, ANewGameWhileHiddenInTheTrayIsCentredWhenShownAgain) {
    ASSERT_TRUE(uitest::waitFor([this] { return framed(window.get()); }));
    window->move(20, 30);
    window->tray().onTrayEvent(ui::kTrayLeftRelease);
    ASSERT_FALSE(window->isVisible());
    engine::newGame(window->game());
    window->tray().onTrayEvent(ui::kTrayLeftRelease);
    ASSERT_TRUE(uitest::waitFor([this] { return centredOnScreen(window.get()); }))
        << describePlacement(window.get());
    EXPECT_EQ(window->size(), QSize(564, 500));
}

TEST_F(WindowTest, MessageBoxTitleBarsAreReallyEmpty) {
    QByteArray name = "unread";
    QByteArray legacyName = "unread";
    QTimer::singleShot(0, [&] {
        QWidget* box = ui::openMessageBoxes().front();
        uitest::waitFor([box] { return box->isVisible(); });
        name = property(box, "_NET_WM_NAME");
        legacyName = property(box, "WM_NAME");
        qobject_cast<QMessageBox*>(box)->defaultButton()->click();
    });
    window->showRules();
    EXPECT_EQ(name, QByteArray());
    EXPECT_EQ(legacyName, QByteArray());
    // The main window's own title is untouched by this.
    EXPECT_EQ(QString::fromUtf8(property(window.get(), "_NET_WM_NAME")),
              QString::fromStdString(ui::texts::defaultTitle()));
}

// Guards the on-top switch: it must neither hide nor move the window, and twice is a no-op.
TEST_F(WindowTest, KeepOnTopSwitchesInPlaceAndTwiceLeavesTheWindowAsItWas) {
    ASSERT_TRUE(uitest::waitFor([this] { return framed(window.get()); }));
    uitest::waitFor([] { return false; }, 300); // let the window manager settle
    const QRect before = window->frameGeometry();
    QAction* onTop = window->commandMenu().action(ui::texts::kMenuKeepOnTop);
    onTop->trigger();
    ASSERT_TRUE(uitest::waitFor([this] { return hasState(window.get(), "_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->keepOnTop());
    onTop->trigger();
    ASSERT_TRUE(uitest::waitFor([this] { return !hasState(window.get(), "_NET_WM_STATE_ABOVE"); }));
    EXPECT_FALSE(window->keepOnTop());
    EXPECT_TRUE(window->isVisible());
    uitest::waitFor([] { return false; }, 300);
    EXPECT_EQ(window->frameGeometry(), before);
}

TEST_F(WindowTest, ShowingFromTheTrayDoesNotKeepTheWindowOnTop) {
    window->tray().onTrayEvent(ui::kTrayLeftRelease);
    EXPECT_FALSE(window->isVisible());
    window->tray().onTrayEvent(ui::kTrayLeftRelease);
    EXPECT_TRUE(window->isVisible());
    uitest::waitFor([] { return false; }, 300);
    EXPECT_FALSE(hasState(window.get(), "_NET_WM_STATE_ABOVE"));
}

TEST_F(WindowTest, TheReplayPanelHasNoTitleAndAnOuterSizeOf343By63) {
    window->replayHost().openPanel();
    ui::ReplayPanel* panel = window->replayHost().panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(uitest::waitFor([panel] { return framed(panel); }));
    ASSERT_TRUE(uitest::waitFor([panel] {
        return panel->frameGeometry().size() == QSize(343, 63);
    })) << panel->frameGeometry().width()
        << "x" << panel->frameGeometry().height();
    EXPECT_EQ(property(panel, "_NET_WM_NAME"), QByteArray());
    EXPECT_FALSE(hasState(panel, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(hasState(panel, "_NET_WM_STATE_SKIP_TASKBAR"));
    window->replayHost().closePanel();
}

// Guards against the panel's own X window turning the main window's children into native
// windows (Qt does that to the siblings of a widget whose winId() is taken): a hundred X
// windows made before the first replay's first move, and tiles no longer drawn with the window.
TEST_F(WindowTest, OpeningThePanelLeavesTheBoardWithoutNativeWindows) {
    // The main window's native children, as "N: name name …" (the first few named).
    const auto nativeChildren = [this] {
        QStringList native;
        for (const QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isWindow() &&
                (w->internalWinId() != 0 || w->testAttribute(Qt::WA_NativeWindow))) {
                native.append(w->objectName().isEmpty()
                                  ? QString::fromLatin1(w->metaObject()->className())
                                  : w->objectName());
            }
        }
        return native.isEmpty() ? std::string()
                                : std::to_string(native.size()) + ": " +
                                      native.mid(0, 5).join(u' ').toStdString() + " …";
    };
    ASSERT_EQ(nativeChildren(), std::string());
    window->replayHost().openPanel();
    ASSERT_NE(window->replayHost().panel(), nullptr);
    EXPECT_NE(window->replayHost().panel()->internalWinId(), 0u);
    EXPECT_EQ(nativeChildren(), std::string());
    window->replayHost().closePanel();
    // A new board's tiles, made after a replay, too.
    engine::newGame(window->game());
    EXPECT_EQ(nativeChildren(), std::string());
}

} // namespace
