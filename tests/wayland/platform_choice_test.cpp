// The platform the program asks Qt for, from the session's environment and the command line.
#include "ui/platform_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// One row of the table: a label for failures, the environment as the lookup will see it, the
// arguments after the program's name, and the platform choosePlatform must return, where an empty
// string means it names none.
struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    std::vector<std::string> arguments; // after the program's name
    std::string platform;
};

// The environments as the desktops set them: GNOME on Wayland has Xwayland (DISPLAY); a
// compositor started by hand often announces no session type.
const std::map<std::string, std::string> kGnomeWayland{{"XDG_SESSION_TYPE", "wayland"},
                                                       {"XDG_CURRENT_DESKTOP", "GNOME"},
                                                       {"WAYLAND_DISPLAY", "wayland-0"},
                                                       {"DISPLAY", ":0"}};

// Takes the environment by value, so the shared kGnomeWayland stays as it is; each change adds or
// overwrites one variable, and with(kGnomeWayland, {{"DISPLAY", ""}}) keeps DISPLAY present but
// empty, which the table expects to count as no X server.
std::map<std::string, std::string> with(std::map<std::string, std::string> environment,
                                        const std::map<std::string, std::string>& changes) {
    for (const auto& [name, value] : changes) {
        environment[name] = value;
    }
    return environment;
}

// Also works on a copy; erasing a name that is not there changes nothing, so nested calls such as
// without(without(...), "DISPLAY") compose in any order.
std::map<std::string, std::string> without(std::map<std::string, std::string> environment,
                                           const char* name) {
    environment.erase(name);
    return environment;
}

// Guards the rule both ways: xcb wherever an X server is at hand in a Wayland session, native
// Wayland where none is, and the player's own choice untouched.
TEST(PlatformChoice, FollowsTheSessionAndLeavesThePlayersChoiceAlone) {
    // Read together, the rows expect xcb only in a Wayland session with a non-empty DISPLAY,
    // wayland when a socket is named and DISPLAY is absent or empty, and an empty choice whenever
    // a non-empty QT_QPA_PLATFORM or a whole -platform or --platform argument is given.
    const std::vector<Case> cases{
        {"GNOME on Wayland with Xwayland", kGnomeWayland, {}, "xcb"},
        {"KDE on Wayland with Xwayland",
         with(kGnomeWayland, {{"XDG_CURRENT_DESKTOP", "KDE"}}),
         {},
         "xcb"},
        {"Wayland session, no X server", without(kGnomeWayland, "DISPLAY"), {}, "wayland"},
        {"Wayland session, DISPLAY empty", with(kGnomeWayland, {{"DISPLAY", ""}}), {}, "wayland"},
        {"compositor without a session type",
         without(without(kGnomeWayland, "XDG_SESSION_TYPE"), "DISPLAY"),
         {},
         "wayland"},
        {"Wayland session type but no socket named",
         without(without(kGnomeWayland, "WAYLAND_DISPLAY"), "DISPLAY"),
         {},
         ""},
        {"Wayland session type, X server, no socket named",
         without(kGnomeWayland, "WAYLAND_DISPLAY"),
         {},
         "xcb"},
        {"X11 session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, {}, ""},
        {"bare X server", {{"DISPLAY", ":1"}}, {}, ""},
        {"nothing at all", {}, {}, ""},
        {"QT_QPA_PLATFORM wins", with(kGnomeWayland, {{"QT_QPA_PLATFORM", "wayland"}}), {}, ""},
        {"QT_QPA_PLATFORM wins on Wayland only",
         with(without(kGnomeWayland, "DISPLAY"), {{"QT_QPA_PLATFORM", "offscreen"}}),
         {},
         ""},
        {"an empty QT_QPA_PLATFORM is no choice",
         with(kGnomeWayland, {{"QT_QPA_PLATFORM", ""}}),
         {},
         "xcb"},
        {"-platform wins", kGnomeWayland, {"-platform", "wayland"}, ""},
        {"--platform wins", kGnomeWayland, {"--platform", "wayland"}, ""},
        {"-platform after other arguments wins",
         without(kGnomeWayland, "DISPLAY"),
         {"-style", "fusion", "-platform", "offscreen"},
         ""},
        {"other arguments are no choice", kGnomeWayland, {"-style", "fusion"}, "xcb"},
        {"a value that reads like the flag is no choice",
         kGnomeWayland,
         {"-platformtheme", "gtk3"},
         "xcb"},
    };
    for (const Case& c : cases) {
        // The first element plays the program's name, so choosePlatform sees argv laid out as main
        // receives it, with the arguments starting at index 1.
        std::vector<std::string> storage{"quorvane"};
        storage.insert(storage.end(), c.arguments.begin(), c.arguments.end());
        // The pointers point into storage's strings, which is fully built before this loop, so no
        // later insertion can move them while argv is in use.
        std::vector<char*> argv;
        for (std::string& s : storage) {
            argv.push_back(s.data());
        }
        // Answers as getenv does, with nullptr for an unset variable, so an absent DISPLAY and an
        // empty one reach choosePlatform as different cases.
        const auto lookup = [&c](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(ui::choosePlatform(lookup, argv), c.platform) << c.what;
    }
}

} // namespace
