#!/usr/bin/env bash
# The game on a Wayland-only session: weston on its headless back end, no X server anywhere.
# The game must run natively on Wayland, show its main window under the default title with its
# 100 tiles (read from the accessibility tree, as a screen reader reads it), and print nothing.
set -u
program=$1
here=$(dirname "$0")
. "$here/session_lib.sh"
DEFAULT_TITLE='Talbrisk·Quorvane v2.1 - 数字角力游戏  官网：http://www.talbrisk.example'
app_pid=""
stop_app() {
    [ -n "$app_pid" ] || return 0
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=""
}
trap 'stop_app; session_stop' EXIT

session_start
start_weston trace
start_accessibility_bus
# A player who has seen the rules: the game goes straight to its main window.
mkdir -p "$XDG_CONFIG_HOME/Talbrisk"
printf '[Quorvane]\n%%U9996%%U6B21%%U542F%%U52A8=假\n' >"$XDG_CONFIG_HOME/Talbrisk/小游戏.conf"

log=$SESSION_DIR/game.log
"$program" >"$log" 2>&1 &
app_pid=$!

/usr/bin/python3 "$here/accessible_board.py" "$DEFAULT_TITLE" 60 ||
    { cat "$log" >&2; exit 1; }
kill -0 "$app_pid" 2>/dev/null || { cat "$log" >&2; echo "FAIL: the game ended" >&2; exit 1; }
# weston's own record of its clients' requests: the game's main window is a Wayland toplevel
# under the default title.
grep -qF "set_title(\"$DEFAULT_TITLE\")" "$SESSION_DIR/weston.log" ||
    { echo "FAIL: weston saw no Wayland window titled '$DEFAULT_TITLE'" >&2; exit 1; }
if [ -n "$(game_printed "$log")" ]; then
    echo "the game printed:" >&2
    game_printed "$log" >&2
    echo "FAIL: the console is not silent" >&2
    exit 1
fi
echo "weston session: native Wayland window '$DEFAULT_TITLE' with its 100 tiles; silent"
