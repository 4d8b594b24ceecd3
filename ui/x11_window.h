// What Qt leaves out on X11: an empty title bar, no task bar entry, a window the window manager
// dropped while Qt shows it, and a widget's frame margins left behind its native window's.
#pragma once

class QWidget;

namespace ui {

// Makes a window's title bar really empty: on X11 Qt shows the program's name for an empty title.
void clearNativeTitle(QWidget* window);
// Keeps a not yet shown window out of the task bar (X11; Qt does not do it for tool windows).
void skipTaskbar(QWidget* window);

// Whether the window manager let go of a window Qt shows: not on the screen, neither normal nor
// iconic to the manager. Hidden and shown again at once (from the tray), a window may be mapped
// while the manager still works through its withdrawal, which then takes the window off again.
bool droppedByWindowManager(QWidget* window);
// Maps such a window again, for the window manager to take it up anew.
void mapAgain(QWidget* window);

// Qt's widget takes its frame margins from the native window only on a move or resize of that
// window. Shown again (from the tray) at the same place, a window may be framed with neither,
// and the widget keeps a frame of none: placed by it, the window stands a frame's corner off.
// Where the widget's margins differ from the native window's, a move event for the unchanged
// place makes the widget read them again.
void syncFrameMargins(QWidget* window);

} // namespace ui
