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
. "$(dirname "$0")/sound_lib.sh"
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
cleanup() {
    stop_game
    stop_pulse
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
export XDG_RUNTIME_DIR=$work/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
start_pulse "$work/run"

export XDG_CONFIG_HOME=$work/config
cd "$work"
start_game "$program"

check_game_sound "$work"

mkdir -p "$outdir"
import -window root "$outdir/installed-package.png" || fail "screenshot failed"
import -window "$MAIN_WINDOW" -depth 8 "ppm:$work/window.ppm" || fail "window capture failed"
probe=$(python3 "$(dirname "$0")/image_probe.py" captions "$work/window.ppm" 1) || fail "$probe"
solid=$(sed 's/solid=\([0-9]*\).*/\1/' <<<"$probe")
[ "$solid" -ge 2000 ] || fail "the window shows hardly any tile captions ($probe)"
echo "installed package starts from $program: '$(window_title "$MAIN_WINDOW")'; sound stream opened;" \
     "screenshot $outdir/installed-package.png"
