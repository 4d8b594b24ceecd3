#!/usr/bin/env bash
# The game on a GNOME Wayland session: mutter as GNOME runs it (headless, one 1920 x 1080
# monitor, Xwayland), with the environment GNOME exports and no platform named by the player.
# The game must choose Xwayland and behave as on X11: its main window is an X11 window, framed
# by mutter and centred 15 px above the middle; "保持最前" sets and clears the window manager's
# above state; the replay panel stands centred below the main window; nothing is printed.
set -u
program=$1
here=$(dirname "$0")
. "$here/session_lib.sh"
. "$here/../app/window_lib.sh"
trap 'stop_game; session_stop' EXIT

# With Qt's Wayland plugin at hand, Qt by itself would run natively on Wayland here: the choice
# of Xwayland must be the game's.
dpkg-query -W -f='${Status}' qt6-wayland 2>/dev/null | grep -q "install ok installed" ||
    fail "qt6-wayland is not installed (scripts/install-deps installs it)"
session_start
start_mutter
screen_w=1920 screen_h=1080

# The outer rectangle "x y width height" of X11 window $1: its client area and mutter's frame.
outer_rect() {
    local x y w h extents left right top bottom
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4}
        /Absolute upper-left Y:/ {y=$4} /^  Width:/ {w=$2} /^  Height:/ {h=$2}
        END {print x, y, w, h}')
    extents=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
    [ -n "$extents" ] || return 1
    IFS=, read -r left right top bottom <<<"$extents"
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

has_state() { xprop -id "$1" -notype _NET_WM_STATE | grep -q "\b$2\b"; }

# Pops up the game's menu with a right click on a tile and picks the item reached by the given
# keys, as a keyboard player does. Waits for the menu to open before the keys.
menu_pick() {
    local before w menu=""
    before=$(mapped_windows_of "$APP_PID" | sort)
    xdotool mousemove --window "$MAIN_WINDOW" 75 75 click 3
    for _ in $(seq 100); do
        for w in $(mapped_windows_of "$APP_PID"); do
            grep -qx "$w" <<<"$before" || menu=$w
        done
        [ -n "$menu" ] && break
        sleep 0.1
    done
    [ -n "$menu" ] || fail "no menu opened on a right click"
    xdotool key "$@"
    session_wait 100 eval '! xwininfo -id "$menu" | grep -q IsViewable' ||
        fail "the menu stayed open after: $*"
}

# start_game looks for the main window among the X11 windows of mutter's Xwayland display.
start_game "$program"

# Mutter frames the window; the game then centres the frame 15 px above the middle.
centred() {
    local x y w h
    read -r x y w h < <(outer_rect "$MAIN_WINDOW") || return 1
    [ "$x" = $(((screen_w - w) / 2)) ] && [ "$y" = $(((screen_h - h - 30) / 2)) ] &&
        [ "$(window_size "$MAIN_WINDOW")" = "564 500" ]
}
session_wait 200 centred ||
    fail "main window's frame $(outer_rect "$MAIN_WINDOW"), client $(window_size "$MAIN_WINDOW"):" \
        "not centred 15 px above the middle of ${screen_w}x$screen_h"
read -r main_x main_y main_w main_h < <(outer_rect "$MAIN_WINDOW")
echo "main window: frame $main_w x $main_h at $main_x, $main_y"

# "保持最前": the sixth item the keyboard reaches ("终止清算" is disabled before a game starts).
menu_pick Down Down Down Down Down Down Return
session_wait 100 has_state "$MAIN_WINDOW" _NET_WM_STATE_ABOVE || fail "保持最前 did not set ABOVE"
menu_pick Down Down Down Down Down Down Return
session_wait 100 eval '! has_state "$MAIN_WINDOW" _NET_WM_STATE_ABOVE' ||
    fail "保持最前 did not clear ABOVE"

# The first built-in solution ("成功走法", its first item) opens the replay panel: a utility
# window owned by the main window, its 343 x 63 frame centred right below the main window's.
menu_pick Down Down Down Down Down Down Down Right Return
panel=""
find_panel() {
    local w
    for w in $(mapped_windows_of "$APP_PID"); do
        if xprop -id "$w" -notype _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_UTILITY; then
            panel=$w
            return 0
        fi
    done
    return 1
}
panel_below() {
    find_panel || return 1
    local x y w h
    read -r x y w h < <(outer_rect "$panel") || return 1
    [ "$w $h" = "343 63" ] && [ "$x" = $((main_x + (main_w - 343) / 2)) ] &&
        [ "$y" = $((main_y + main_h)) ]
}
session_wait 200 panel_below ||
    fail "replay panel ${panel:-not found}: frame $([ -n "$panel" ] && outer_rect "$panel")," \
        "expected 343 63 at $((main_x + (main_w - 343) / 2)), $((main_y + main_h))"
echo "replay panel: frame $(outer_rect "$panel")"

if [ -n "$(game_printed "$APP_LOG")" ]; then
    echo "the game printed:" >&2
    game_printed "$APP_LOG" >&2
    fail "the console is not silent"
fi
echo "mutter session: X11 window through Xwayland, centred, keep-on-top, panel docked; silent"
