# Shell helpers for the tests that check the installed game's sound stack on a private
# PulseAudio server (null sink). Sourced, not run. Needs pulseaudio and pactl.

# Starts a PulseAudio server in folder $1 with its socket at $2 (default: in $1) and points
# PULSE_SERVER and pactl at it. Sets PULSE_PID; the caller stops it.
start_pulse() {
    local dir=$1 socket=${2:-$1/pulse/native}
    mkdir -p "$dir/pulse" "$(dirname "$socket")"
    export PULSE_RUNTIME_PATH=$dir/pulse PULSE_STATE_PATH=$dir/state PULSE_COOKIE=$dir/cookie
    export PULSE_SERVER=unix:$socket
    unset PULSE_SINK
    pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 --use-pid-file=no \
        --disable-shm=yes "-Lmodule-null-sink sink_name=quorvane_test" \
        "-Lmodule-native-protocol-unix auth-anonymous=1 socket=$socket" >"$dir/pulse.log" 2>&1 &
    PULSE_PID=$!
    for _ in $(seq 200); do pactl info >/dev/null 2>&1 && return 0; sleep 0.05; done
    cat "$dir/pulse.log" >&2
    fail "the private PulseAudio server did not start"
}

# pactl's reports, read below, in English whatever the game's language.
pactl() { LANGUAGE= LC_ALL=C command pactl "$@"; }

stop_pulse() {
    [ -n "${PULSE_PID:-}" ] || return 0
    kill "$PULSE_PID" 2>/dev/null
    wait "$PULSE_PID" 2>/dev/null
    PULSE_PID=""
}

# The game started by start_game (APP_PID, MAIN_WINDOW) connects to the server once its board is
# on screen and opens its stream there, paused; a click on tile 1 (the top-left 50 px square)
# sets the stream playing for the click cue (a new stream, or a change of the paused one).
# Uses folder $1 for the event log.
check_game_sound() {
    local dir=$1 watcher i mark connected=0 opened=0
    for _ in $(seq 300); do
        if pactl list clients | grep -q "application.process.id = \"$APP_PID\""; then
            connected=1
            break
        fi
        sleep 0.1
    done
    [ $connected = 1 ] || { cat "$APP_LOG" >&2; fail "the program did not connect to the sound server"; }

    # The watcher is listening once it reports a change made after it started.
    pactl subscribe >"$dir/events" 2>&1 &
    watcher=$!
    for i in $(seq 200); do
        pactl set-sink-volume quorvane_test "$((50 + i % 2))%"
        grep -q "'change' on sink" "$dir/events" && break
        sleep 0.05
    done
    grep -q "'change' on sink" "$dir/events" || { kill "$watcher"; fail "pactl subscribe reports no events"; }
    # Only events after the click count.
    mark=$(wc -l <"$dir/events")
    xdotool mousemove --window "$MAIN_WINDOW" 25 25 click 1
    for _ in $(seq 300); do
        tail -n "+$((mark + 1))" "$dir/events" | grep -qE "'(new|change)' on sink-input" &&
            { opened=1; break; }
        sleep 0.1
    done
    kill "$watcher" 2>/dev/null
    wait "$watcher" 2>/dev/null
    [ $opened = 1 ] || { cat "$APP_LOG" >&2; fail "no sound stream opened for the click on a tile"; }
}
