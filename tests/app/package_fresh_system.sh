#!/usr/bin/env bash
# In CI, as root: on a fresh, minimal Debian system of the host's release (debootstrap's
# minbase, in a folder), the package installs with apt-get without its recommended packages,
# and what it depends on is all the program needs: started in that system on the host's X
# display, it comes up under the default title, fontconfig there offers one of the faces with
# the Chinese glyphs that the tiles ask for, and its sound stack reaches a PulseAudio server and
# opens a stream for the cue of a click. Nothing is mounted; the system is a folder, deleted
# afterwards. Needs the network: debootstrap and apt-get fetch from the Debian mirror
# (QUORVANE_DEBIAN_MIRROR, by default deb.debian.org).
# Runs on an X display (with_xvfb.sh). Exits 77 (skipped) elsewhere: it needs root and the network.
set -u
outdir=$1
here=$(dirname "$(realpath "$0")")
. "$here/window_lib.sh"
. "$here/sound_lib.sh"
if [ "$(id -u)" -ne 0 ] || [ "${CI:-}" != true ]; then
    echo "skipped: builds a Debian system with debootstrap, so it runs only as root in CI (CI=true)"
    exit 77
fi
command -v debootstrap >/dev/null || fail "debootstrap is not installed (scripts/install-deps installs it)"
debs=("$outdir"/quorvane_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $outdir"
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=${QUORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}

work=$(mktemp -d "${TMPDIR:-/var/tmp}/quorvane-fresh-XXXXXX")
root=$work/root
trap 'stop_game; stop_pulse; rm -rf "$work"' EXIT

debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log"; fail "debootstrap $suite"; }
# The updates a freshly installed system has too.
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
deb http://deb.debian.org/debian-security $suite-security main
SOURCES
cp "${debs[0]}" "$root/tmp/quorvane.deb"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    sh -c 'apt-get update -q && apt-get install -y -q --no-install-recommends /tmp/quorvane.deb' \
    >"$work/install.log" 2>&1 || { tail -n 30 "$work/install.log"; fail "apt-get install in the fresh system"; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$work/install.log"

faces=$(chroot "$root" fc-list :lang=zh-cn family)
grep -qE 'WenQuanYi Zen Hei|Noto Sans CJK SC|AR PL UMing CN' <<<"$faces" ||
    fail "the fresh system has no font for the Chinese texts: ${faces:-nothing}"

# The server's socket lies inside the fresh system, where the program finds it; the program
# reaches the host's X server through its abstract socket.
start_pulse "$work/pulse" "$root/run/quorvane-pulse/native"
mkdir -p -m 700 "$root/run/quorvane"
cat >"$work/run-game" <<RUN
#!/bin/sh
exec chroot "$root" /usr/bin/env -i DISPLAY="$DISPLAY" HOME=/root LANG=C.UTF-8 \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
    XDG_RUNTIME_DIR=/run/quorvane XDG_CONFIG_HOME=/tmp/config \
    PULSE_SERVER=unix:/run/quorvane-pulse/native quorvane
RUN
chmod +x "$work/run-game"
export XDG_CONFIG_HOME=$work/config
start_game "$work/run-game"
check_game_sound "$work"

mkdir -p "$outdir"
import -window "$MAIN_WINDOW" "$outdir/fresh-system.png" || fail "window capture failed"
echo "fresh $suite system: the program starts ('$(window_title "$MAIN_WINDOW")'), Chinese faces:" \
     "$(grep -oE 'WenQuanYi Zen Hei|Noto Sans CJK SC|AR PL UMing CN' <<<"$faces" | sort -u | paste -sd,)," \
     "sound stream opened"
