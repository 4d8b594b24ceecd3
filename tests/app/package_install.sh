#!/usr/bin/env bash
# In CI, as root: the package built by cpack installs with apt-get without its recommended
# packages, and the program that its menu entry starts, found in /usr/games on a player's PATH,
# comes up under the default title with a font for its Chinese texts and its sound stack: it
# connects to a (private) PulseAudio server and opens a stream for the cue of a click. Leaves a
# screenshot of the screen.
# Runs on an X display (with_xvfb.sh). Exits 77 (skipped) elsewhere: it changes the system.
set -u
outdir=$1 expected=$2
. "$(dirname "$0")/window_lib.sh"
if [ "$(id -u)" -ne 0 ] || [ "${CI:-}" != true ]; then
    echo "skipped: installs a package into the system, so it runs only as root in CI (CI=true)"
    exit 77
fi
debs=("$outdir"/quorvane_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $outdir"
deb=$(realpath "${debs[0]}")

was_installed=0
dpkg-query -W -f='${Status}' quorvane 2>/dev/null | grep -q 'install ok installed' && was_installed=1
work=$(mktemp -d)
pulse_pid="" events_pid=""
cleanup() {
    stop_game
    [ -n "$events_pid" ] && kill "$events_pid" 2>/dev/null
    [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
    wait 2>/dev/null
    [ $was_installed = 1 ] || apt-get -o DPkg::Lock::Timeout=300 purge -y -q quorvane >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

# Recommended packages stay out: what the program needs must be in Depends.
log=$(DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -q --reinstall --no-install-recommends \
      "$deb" 2>&1) || { echo "$log"; fail "apt-get install $deb"; }

installed=$(dpkg -L quorvane | while read -r p; do [ -d "$p" ] || echo "$p"; done |
            sed 's|^/usr/||' | LC_ALL=C sort)
if ! diff -u <(sed 's|^bin/quorvane$|games/quorvane|' "$expected" | LC_ALL=C sort) <(echo "$installed"); then
    fail "dpkg -L quorvane differs from $expected (bin/ read as games/)"
fi

# Start what the menu entry starts, found on the PATH Debian gives a player (/etc/profile).
entry=/usr/share/applications/example.talbrisk.Quorvane.desktop
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
program=$(PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games command -v "$exec_name") ||
    fail "Exec=$exec_name not on a player's PATH"
[ "$program" = /usr/games/quorvane ] || fail "Exec=$exec_name resolves to $program"

# The font: fontconfig offers one of the faces the tiles ask for, with the Chinese glyphs.
faces=$(fc-list :lang=zh-cn family)
grep -qE 'WenQuanYi Zen Hei|Noto Sans CJK SC|AR PL UMing CN' <<<"$faces" ||
    fail "no font for the Chinese texts among: ${faces:-nothing}"

# The sound stack: a private PulseAudio server with a null sink, found through PULSE_SERVER.
export XDG_RUNTIME_DIR=$work/run PULSE_RUNTIME_PATH=$work/run/pulse PULSE_STATE_PATH=$work/state
export PULSE_SERVER=unix:$work/run/pulse/native PULSE_COOKIE=$work/cookie
unset PULSE_SINK
mkdir -p "$PULSE_RUNTIME_PATH" && chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 --use-pid-file=no \
    --disable-shm=yes "-Lmodule-null-sink sink_name=quorvane_test" \
    "-Lmodule-native-protocol-unix auth-anonymous=1 socket=$PULSE_RUNTIME_PATH/native" \
    >"$work/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl info >/dev/null 2>&1 || { cat "$work/pulse.log"; fail "the private PulseAudio server did not start"; }

export XDG_CONFIG_HOME=$work/config
cd "$work"
start_game "$program"

# Qt Multimedia's PulseAudio back end connects once the board is on screen.
connected=0
for _ in $(seq 300); do
    if pactl list clients | grep -q "application.process.id = \"$APP_PID\""; then
        connected=1
        break
    fi
    sleep 0.1
done
[ $connected = 1 ] || { cat "$APP_LOG"; fail "the program did not connect to the sound server"; }

# A click on tile 1 (the top-left 50 px square) plays the click cue: a stream opens.
# The watcher is listening once it reports a change made after it started.
pactl subscribe >"$work/events" 2>&1 &
events_pid=$!
for i in $(seq 200); do
    pactl set-sink-volume quorvane_test "$((50 + i % 2))%"
    grep -q "'change' on sink" "$work/events" && break
    sleep 0.05
done
grep -q "'change' on sink" "$work/events" || fail "pactl subscribe reports no events"
xdotool mousemove --window "$MAIN_WINDOW" 25 25 click 1
opened=0
for _ in $(seq 300); do
    grep -q "'new' on sink-input" "$work/events" && { opened=1; break; }
    sleep 0.1
done
[ $opened = 1 ] || { cat "$APP_LOG"; fail "no sound stream opened for the click on a tile"; }

mkdir -p "$outdir"
import -window root "$outdir/installed-package.png" || fail "screenshot failed"
import -window "$MAIN_WINDOW" -depth 8 "ppm:$work/window.ppm" || fail "window capture failed"
probe=$(python3 "$(dirname "$0")/image_probe.py" captions "$work/window.ppm" 1) || fail "$probe"
solid=$(sed 's/solid=\([0-9]*\).*/\1/' <<<"$probe")
[ "$solid" -ge 2000 ] || fail "the window shows hardly any tile captions ($probe)"
echo "installed package starts from $program: '$(window_title "$MAIN_WINDOW")'; sound stream opened;" \
     "screenshot $outdir/installed-package.png"
