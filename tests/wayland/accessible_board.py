#!/usr/bin/python3
# Reads the game's main window from the accessibility tree (AT-SPI) as a screen reader does:
# waits for a showing window titled argv[1] whose showing children include the 100 tiles, each
# named by its number ("7") or its caption ("07"), whatever its role. Exits 0 when found; else
# prints what the tree showed last and exits 1.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

title = sys.argv[1]
deadline = time.monotonic() + float(sys.argv[2] if len(sys.argv) > 2 else 60)


def tile_number(name):
    if not name.isdigit():
        return None
    n = int(name)
    return n if 1 <= n <= 100 and name in (str(n), f"{n:02d}") else None


def showing(obj):
    return obj.get_state_set().contains(Atspi.StateType.SHOWING)


def tiles_of(window):
    found = {}
    for i in range(window.get_child_count()):
        child = window.get_child_at_index(i)
        if child is None or not showing(child):
            continue
        n = tile_number(child.get_name() or "")
        if n is not None:
            found[n] = found.get(n, 0) + 1
    return found


def look():
    windows = []
    desktop = Atspi.get_desktop(0)
    for a in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(a)
        if app is None:
            continue
        for w in range(app.get_child_count()):
            window = app.get_child_at_index(w)
            if window is not None:
                windows.append(window)
    for window in windows:
        if window.get_name() == title and showing(window):
            tiles = tiles_of(window)
            if sorted(tiles) == list(range(1, 101)) and set(tiles.values()) == {1}:
                return True, f"'{title}' showing 100 tiles"
            return False, f"'{title}' showing {len(tiles)} distinct tiles: {sorted(tiles)}"
    return False, "windows: " + ", ".join(repr(w.get_name()) for w in windows)


while True:
    try:
        ok, seen = look()
    except GLib.Error as error:  # the application is still connecting
        ok, seen = False, str(error)
    if ok:
        print(seen)
        sys.exit(0)
    if time.monotonic() > deadline:
        print(f"FAIL: no showing main window with its 100 tiles; last seen: {seen}", file=sys.stderr)
        sys.exit(1)
    time.sleep(0.1)
