#!/usr/bin/env bash
# Runs a command natively on a Wayland-only session: a private weston on the headless back end,
# without Xwayland, and stops it afterwards.
set -u
. "$(dirname "$0")/session_lib.sh"
trap session_stop EXIT
session_start
start_weston
export QT_QPA_PLATFORM=wayland
"$@"
