# The Debian package, built by `cpack` from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "Talbrisk")
set(CPACK_PACKAGE_CONTACT "Talbrisk <packages@talbrisk.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "number puzzle: swap tiles in rows and columns to clear the board")
set(CPACK_PACKAGE_HOMEPAGE_URL "http://www.talbrisk.example")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

# Everything `cmake --install` installs, except that the program goes to /usr/games instead of
# /usr/bin (install.cmake).
set(_default_component ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
if(NOT _default_component)
    set(_default_component Unspecified)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};${_default_component};/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian-program;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Talbrisk <packages@talbrisk.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the long description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Talbrisk·Quorvane (数字角力游戏) is played on a ten by ten board of tiles
numbered 1 to 100. Two tiles picked in the same row or column glide into
each other's places, their numbers are added (less 100 past 100), and the
tile that bears the result leaves the board. Tile 100 rests for three moves
after each use, and the last two tiles go only together, when they add up
to exactly 100. A report gives the moves and the time taken.

Every move is logged, and a copied log replays move by move with all its
animations; three built-in solutions show how the board is cleared.")

# Dependencies. dpkg-shlibdeps finds the libraries the program links (Qt's Core, Gui and
# Widgets, libxcb, and PulseAudio's client library libpulse0, which plays the sound); what the
# program needs at run time but does not link is added here. Debian 12's libqt6gui6 carries the
# xcb platform plugin and the PNG reader (the program's icons are PNG, compiled in).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Depends: a font with the Chinese glyphs. The window title, the menus, the boxes and the
# tiles' preferred faces are Chinese; the three are the faces the tiles ask for by name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-zenhei | fonts-noto-cjk | fonts-arphic-uming")
# Recommends, each of them making the game better wherever it is installed:
# - a sound server: the game plays through PulseAudio's client library, which reaches
#   PipeWire's PulseAudio service or PulseAudio itself; without one the game plays silently.
# - Qt's own translations: the boxes' buttons and the step box's context menu in the player's
#   language (确定, 取消 on a Chinese desktop) instead of English.
# - Qt's SVG icon engine: the desktops' icon themes (Breeze, Adwaita) are largely SVG; with it
#   the message boxes show the desktop's own warning icon rather than Qt's built-in one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio, qt6-translations-l10n, libqt6svg6")
# Suggests, each of them useful only on some desktops:
# - qt6-wayland: the game uses the session's X server (Xwayland) on a Wayland session, because
#   it places its own windows; Qt's Wayland platform plugin is needed only on a Wayland session
#   without Xwayland.
# - GNOME Shell shows tray icons (the game's hides and shows its window) only with this
#   extension; other desktops have a tray of their own.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland, gnome-shell-extension-appindicator")

include(CPack)
