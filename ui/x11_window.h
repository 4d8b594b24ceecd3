// What Qt leaves out on X11: an empty title bar, no task bar entry, and a window the window
// manager dropped while Qt shows it.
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

} // namespace ui
