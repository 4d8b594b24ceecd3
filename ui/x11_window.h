// Window properties that Qt does not set on X11: an empty title bar, and no task bar entry.
#pragma once

class QWidget;

namespace ui {

// Makes a window's title bar really empty: on X11 Qt shows the program's name for an empty title.
void clearNativeTitle(QWidget* window);
// Keeps a not yet shown window out of the task bar (X11; Qt does not do it for tool windows).
void skipTaskbar(QWidget* window);

} // namespace ui
