// Which Qt platform the program asks for, decided from the environment and the command line
// before the application object exists.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace ui {

// Reads one environment variable: null when it is not set (std::getenv fits).
using EnvironmentLookup = std::function<const char*(const char*)>;

// The platform plugin to ask Qt for, or "" to leave the choice to Qt.
//
// The game's window rules (placement, stay-on-top, a tool window docked to the main one, boxes
// above all windows) are X11 window-manager rules that Wayland leaves to the compositor, so a
// Wayland session with an X server at hand (Xwayland: DISPLAY set) runs on xcb. A Wayland
// session without one runs natively on Wayland, even when the session type is not announced.
// The player's own choice, QT_QPA_PLATFORM or Qt's `-platform` argument, always wins.
std::string choosePlatform(const EnvironmentLookup& environment, std::span<char* const> arguments);

} // namespace ui
