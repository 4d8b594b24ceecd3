// X11 window properties and state, read and set through xcb (elsewhere these do nothing), and
// the widget frame margins Qt leaves behind.
#include "x11_window.h"

#include <QCoreApplication>
#include <QMoveEvent>
#include <QWidget>
#include <QWindow>

#ifdef QUORVANE_HAVE_XCB
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace ui {

#ifdef QUORVANE_HAVE_XCB
namespace {

// Gives the xcb connection only on the xcb platform and only once the widget has a native window;
// every function below takes a null answer as "do nothing".
xcb_connection_t* x11Connection(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        window->windowHandle() == nullptr) {
        return nullptr;
    }
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    // The intern request is sent with only_if_exists 0, so the server creates the atom if it is
    // new, and the reply is awaited at once; a failed request gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(qstrlen(name)), name),
        nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    // xcb hands the reply over in malloc'd memory, so it is freed here, also when it is null.
    free(reply);
    return result;
}

// The window's WM_STATE: withdrawn (0, also when the window manager deleted the property),
// normal (1) or iconic (3).
std::uint32_t wmState(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_atom_t atom = internAtom(connection, "WM_STATE");
    // The requested length is one 32-bit unit, which is enough for the state field that comes
    // first in WM_STATE.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom, atom, 0, 1), nullptr);
    std::uint32_t state = 0;
    // A missing property, another format or a reply shorter than 4 bytes all leave the state at 0,
    // which reads as withdrawn.
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        state = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    }
    free(reply);
    return state;
}

} // namespace
#endif

void clearNativeTitle(QWidget* window) {
#ifdef QUORVANE_HAVE_XCB
    xcb_connection_t* connection = x11Connection(window);
    if (connection == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Both the EWMH name and the older WM_NAME are set to zero-length values, so a manager that
    // reads either one finds nothing to fall back on.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                        internAtom(connection, "_NET_WM_NAME"),
                        internAtom(connection, "UTF8_STRING"), 8, 0, "");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, "");
    // No reply is awaited here, so the flush is what sends the requests to the server now.
    xcb_flush(connection);
#else
    Q_UNUSED(window);
#endif
}

void skipTaskbar(QWidget* window) {
#ifdef QUORVANE_HAVE_XCB
    xcb_connection_t* connection = x11Connection(window);
    if (connection == nullptr) {
        return;
    }
    // Before the window is mapped its state is a plain property; Qt adds its own to it.
    const xcb_atom_t skip = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    // APPEND adds the skip atom to whatever _NET_WM_STATE already holds instead of replacing what
    // Qt has put there.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND,
                        static_cast<xcb_window_t>(window->winId()),
                        internAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(connection);
#else
    Q_UNUSED(window);
#endif
}

bool droppedByWindowManager(QWidget* window) {
#ifdef QUORVANE_HAVE_XCB
    xcb_connection_t* connection = x11Connection(window);
    // A hidden or minimized window is meant to be off the screen, so only a window Qt shows as
    // normal is checked.
    if (connection == nullptr || !window->isVisible() || window->isMinimized()) {
        return false;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), nullptr);
    // A failed attributes request counts as viewable, so an error answers false and never leads to
    // a fresh map.
    const bool viewable = attributes == nullptr || attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    constexpr std::uint32_t kWithdrawn = 0;
    // Both must hold, because an iconic window is unmapped as well but is still held by the
    // manager with state 3.
    return !viewable && wmState(connection, id) == kWithdrawn;
#else
    Q_UNUSED(window);
    return false;
#endif
}

void mapAgain(QWidget* window) {
#ifdef QUORVANE_HAVE_XCB
    if (xcb_connection_t* connection = x11Connection(window)) {
        xcb_map_window(connection, static_cast<xcb_window_t>(window->winId()));
        xcb_flush(connection);
    }
#else
    Q_UNUSED(window);
#endif
}

void syncFrameMargins(QWidget* window) {
    QWindow* native = window->windowHandle();
    if (native == nullptr || !window->isVisible()) {
        return;
    }
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // Each side's margin is the gap between frame and widget geometry. For example, an outer left
    // of 100 and an inner left of 104 give a left margin of 4.
    const QMargins widgetMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                 outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // The event comes back through the window's own event filters, which may look here again:
    // once is enough.
    static bool syncing = false;
    if (native->frameMargins() != widgetMargins && !syncing) {
        syncing = true;
        // The old and new positions are the same, so nothing moves; the event only makes the
        // widget take the native margins again.
        QMoveEvent event(native->position(), native->position());
        QCoreApplication::sendEvent(native, &event);
        syncing = false;
    }
}

} // namespace ui
