// The platform choice made before the application object exists.
#include "ui/platform_choice.h"

#include <string_view>

namespace ui {

namespace {

bool isSet(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    return value != nullptr && *value != '\0';
}

bool hasPlatformArgument(std::span<char* const> arguments) {
    // Qt reads "-platform NAME" and "--platform NAME" anywhere after the program's name.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == nullptr) {
            continue;
        }
        const std::string_view argument = arguments[i];
        if (argument == "-platform" || argument == "--platform") {
            return true;
        }
    }
    return false;
}

} // namespace

std::string choosePlatform(const EnvironmentLookup& environment, std::span<char* const> arguments) {
    // Qt ignores an empty QT_QPA_PLATFORM, so only a non-empty one is the player's choice.
    if (isSet(environment, "QT_QPA_PLATFORM") || hasPlatformArgument(arguments)) {
        return {};
    }
    const char* sessionType = environment("XDG_SESSION_TYPE");
    const bool waylandDisplay = isSet(environment, "WAYLAND_DISPLAY");
    const bool waylandSession =
        waylandDisplay || (sessionType != nullptr && std::string_view(sessionType) == "wayland");
    if (!waylandSession) {
        return {}; // X11 or unknown: Qt's own choice is xcb
    }
    if (isSet(environment, "DISPLAY")) {
        return "xcb";
    }
    // Wayland only. Without WAYLAND_DISPLAY there is nothing to name; Qt reports what it finds.
    return waylandDisplay ? "wayland" : "";
}

} // namespace ui
