# Shell helpers for the tests that run the game under a real Wayland compositor: a private
# runtime folder and session bus, mutter (with its Xwayland) or weston on the headless back end,
# and the accessibility bus. Sourced, not run. Everything started here is recorded and ended by
# session_stop, newest first; the caller sets `trap session_stop EXIT`.

SESSION_PIDS=()
SESSION_DIR=""

session_fail() { echo "FAIL: $*" >&2; exit 1; }

# Prints what the game printed into log $1, less the notes of Qt on states of this private session
# that no program can change, each dropped by its exact text:
# - Qt 6.11 asks the session bus for the desktop portal (for the GNOME theme's settings and to
#   register the application), which a GNOME desktop runs and this private session has not;
# - unstable's AT-SPI clients ask each application for GetApplicationBusAddress, which Qt 6.11's
#   accessibility adaptor does not implement.
game_printed() {
    grep -vxF \
        -e 'qt.qpa.theme.gnome: dbus reply error: [ "org.freedesktop.DBus.Error.ServiceUnknown" ] "The name org.freedesktop.portal.Desktop was not provided by any .service files"' \
        -e 'qt.qpa.services: Failed to register with host portal QDBusError("org.freedesktop.DBus.Error.ServiceUnknown", "The name org.freedesktop.portal.Desktop was not provided by any .service files")' \
        -e 'qt.accessibility.atspi: AtSpiAdaptor::applicationInterface does not implement "GetApplicationBusAddress" "/org/a11y/atspi/accessible/root"' \
        "$1"
}

# Waits up to $1 tenths of a second for the command after it to succeed.
session_wait() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# A private runtime folder and session bus, and an environment that names no other display.
session_start() {
    SESSION_DIR=$(mktemp -d /tmp/quorvane-wayland.XXXXXX)
    mkdir -m 700 "$SESSION_DIR/run"
    export XDG_RUNTIME_DIR=$SESSION_DIR/run
    # The compositors' caches (shaders, settings) stay in the session's folder too.
    export XDG_CONFIG_HOME=$SESSION_DIR/config XDG_CACHE_HOME=$SESSION_DIR/cache
    export XDG_DATA_HOME=$SESSION_DIR/data XDG_STATE_HOME=$SESSION_DIR/state
    unset DISPLAY XAUTHORITY WAYLAND_DISPLAY WAYLAND_SOCKET XDG_SESSION_TYPE XDG_CURRENT_DESKTOP
    # A Chinese desktop: the checks read the game's own titles.
    export LANGUAGE=zh_CN
    unset XDG_SESSION_DESKTOP QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
    # A bus that starts no services of its own: whatever runs in the session, the test started.
    cat >"$SESSION_DIR/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$XDG_RUNTIME_DIR/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$SESSION_DIR/bus.conf" --nofork --nopidfile \
        >"$SESSION_DIR/dbus.log" 2>&1 &
    SESSION_PIDS+=($!)
    session_wait 100 test -S "$XDG_RUNTIME_DIR/bus" || session_fail "the session bus did not start"
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
}

# Ends what the session started, newest first, and removes its folder. Each is asked to end
# (mutter then stops its Xwayland and removes the X display's lock and socket) and waited for.
session_stop() {
    local i pid
    for ((i = ${#SESSION_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${SESSION_PIDS[i]}
        kill "$pid" 2>/dev/null
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    SESSION_PIDS=()
    [ -n "$SESSION_DIR" ] && rm -rf "$SESSION_DIR"
    SESSION_DIR=""
}

# Runs a compositor in the background, records it, and waits for its Wayland socket.
session_compositor() {
    local log=$1 socket=$2
    shift 2
    "$@" >"$log" 2>&1 &
    local pid=$!
    SESSION_PIDS+=("$pid")
    for _ in $(seq 300); do
        [ -S "$XDG_RUNTIME_DIR/$socket" ] && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$log" >&2
    session_fail "$1 did not open its Wayland socket $socket"
}

# mutter as a GNOME session runs it, on a 1920 x 1080 virtual monitor, with Xwayland; exports
# what a GNOME Wayland session exports (XAUTHORITY: the authority file mutter writes into the
# runtime folder) and waits until mutter manages the X display's windows.
start_mutter() {
    local log=$SESSION_DIR/mutter.log
    session_compositor "$log" wayland-0 mutter --wayland --headless \
        --virtual-monitor 1920x1080 --wayland-display=wayland-0
    local display=""
    for _ in $(seq 300); do
        display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$log")
        [ -n "$display" ] && break
        sleep 0.1
    done
    [ -n "$display" ] || { cat "$log" >&2; session_fail "mutter named no X display"; }
    local auth
    for _ in $(seq 300); do
        auth=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -n 1)
        [ -n "$auth" ] && break
        sleep 0.1
    done
    [ -n "$auth" ] || session_fail "mutter wrote no Xwayland authority file"
    export WAYLAND_DISPLAY=wayland-0 DISPLAY=$display XAUTHORITY=$auth
    export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome
    # The window manager is ready once it has claimed the screen on the X display.
    session_wait 300 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        { cat "$log" >&2; session_fail "mutter does not manage $display"; }
}

# weston on its headless back end, without Xwayland: a Wayland-only session. With $1 = "trace"
# weston logs every request its clients make (WAYLAND_DEBUG) to weston.log.
start_weston() {
    local log=$SESSION_DIR/weston.log
    local trace=()
    [ "${1:-}" = trace ] && trace=(env WAYLAND_DEBUG=server)
    session_compositor "$log" wayland-0 "${trace[@]}" weston --backend=headless-backend.so \
        --socket=wayland-0 --idle-time=0 --width=1280 --height=800
    export WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland
}

# The accessibility bus on the session bus, and Qt's bridge to it switched on.
start_accessibility_bus() {
    /usr/libexec/at-spi-bus-launcher >"$SESSION_DIR/at-spi.log" 2>&1 &
    SESSION_PIDS+=($!)
    session_wait 100 sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus |
        grep -q "boolean true"' || session_fail "the accessibility bus did not start"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
