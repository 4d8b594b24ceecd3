#!/usr/bin/env bash
# Runs a command natively on a Wayland-only session: a private weston on the headless back end,
# without Xwayland, and stops it afterwards.
set -u
. "$(dirname "$0")/session_lib.sh"
trap session_stop EXIT
session_start
start_weston
export QT_QPA_PLATFORM=wayland
# In the sanitizer build, unwind allocations fully: a leak inside Mesa's EGL driver, which is
# unloaded before the leak check, is recognised only by the EGL library further up its stack.
if [[ -n ${ASAN_OPTIONS:-} ]]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
fi
"$@"
