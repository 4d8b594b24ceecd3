#!/usr/bin/python3
"""The game as a screen reader reads it, through the real accessibility bus (AT-SPI).

Starts a private D-Bus session with the accessibility bus launcher on it, runs the program with
Qt's AT-SPI bridge switched on, and reads it with libatspi, as Orca does. Keys go in through
the X server (xdotool). Checks that the focused tile's name follows the arrow keys, that the first
pick reports its selected state, that a tile's press action picks it as a click does, and that
the window's title changes reach the bus as name changes.

Usage (on an X display, see tests/support/with_xvfb.sh): atspi_test.py PATH/TO/quorvane
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import warnings

REFUSAL = "两者不能对调。对调的范围是纵横方格（详细请右键查询规则）"
BOUND_S = 30.0  # generous: every wait ends as soon as its condition holds


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def start_session_bus(work):
    """A private session bus, and the accessibility bus launcher on it."""
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
        stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        fail("the private session bus did not start")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ["XDG_RUNTIME_DIR"] = work
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    return bus, launcher


def main():
    program = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="quorvane-atspi-")
    started = []
    try:
        started += start_session_bus(work)
        run(program, work, started)
    finally:
        for process in reversed(started):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("atspi: focus follows the arrows, the first pick is selected, the press action picks")


def run(program, work, started):
    warnings.simplefilter("ignore", DeprecationWarning)  # libatspi renames its calls often
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib

    # The rules box of a first start is not wanted here: the flag says it has been seen.
    config = os.path.join(work, "config", "Talbrisk")
    os.makedirs(config)
    with open(os.path.join(config, "小游戏.conf"), "w", encoding="utf-8") as f:
        f.write("[Quorvane]\n%U9996%U6B21%U542F%U52A8=假\n")

    # What a screen reader listens to, registered before the program starts.
    events = []

    def on_event(event):
        try:
            name = event.source.get_name()
        except GLib.Error:
            name = None
        events.append((event.type, name, event.detail1, event.source))

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:state-changed:focused", "object:state-changed:checked",
                 "object:property-change:accessible-name", "focus:"):
        listener.register(kind)

    def pump_until(condition, what):
        deadline = time.monotonic() + BOUND_S
        context = GLib.MainContext.default()
        while time.monotonic() < deadline:
            while context.pending():
                context.iteration(False)
            result = condition()
            if result:
                return result
            time.sleep(0.02)
        fail("timed out waiting for " + what)

    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"),
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               LANG="zh_CN.UTF-8", LANGUAGE="zh_CN")
    app_process = subprocess.Popen([program], env=env, cwd=work,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(app_process)

    def find_app():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == app_process.pid:
                return app
        return None

    app = pump_until(find_app, "the program on the accessibility bus")

    def find_frame():
        for i in range(app.get_child_count()):
            child = app.get_child_at_index(i)
            if child is not None and child.get_name().startswith("Talbrisk"):
                return child
        return None

    frame = pump_until(find_frame, "the main window on the bus")

    def tiles():
        found = {}
        for i in range(frame.get_child_count()):
            child = frame.get_child_at_index(i)
            if child is None:
                continue
            name = child.get_name()
            if name.isdigit() and child.get_state_set().contains(Atspi.StateType.SHOWING):
                found[int(name)] = child
        return found

    board = pump_until(lambda: tiles() if len(tiles()) == 100 else None, "100 tiles on the bus")
    for n in (1, 45, 100):
        role = board[n].get_role()
        if role not in (Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON):
            fail("tile %d has the role %s, not a button" % (n, board[n].get_role_name()))

    # The keys go to the main window, as a keyboard player's do.
    window_id = subprocess.run(
        ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(app_process.pid),
         "--name", "^Talbrisk"], capture_output=True, text=True, timeout=BOUND_S).stdout.split()
    if not window_id:
        fail("no main window on the X display")
    subprocess.run(["xdotool", "windowactivate", "--sync", window_id[0]], timeout=BOUND_S)

    def key(name):
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True, timeout=BOUND_S)

    def last_focused():
        for kind, name, detail, _ in reversed(events):
            if kind == "object:state-changed:focused" and detail == 1:
                return name
        return None

    def focused_tile():
        return [n for n, t in tiles().items() if t.get_state_set().contains(Atspi.StateType.FOCUSED)]

    key("Tab")  # from the step box to the board
    for arrow, expected in (("Right", "1"), ("Right", "2"), ("Down", "12"), ("Left", "11"),
                            ("Right", "12")):
        key(arrow)
        pump_until(lambda: last_focused() == expected,
                   "focus on tile %s after %s (last focused: %r)" % (expected, arrow, last_focused()))
        if focused_tile() != [int(expected)]:
            fail("tiles in the focused state: %r, expected [%s]" % (focused_tile(), expected))

    # Qt's bridge reports the pick's change as "checked"; the "selected" state is read with it.
    def selected_event(name, on):
        return any(k == "object:state-changed:checked" and n == name and d == on
                   for k, n, d, _ in events)

    key("Return")  # picks tile 12
    pump_until(lambda: selected_event("12", 1), "tile 12 reported selected")
    states = board[12].get_state_set()
    if not (states.contains(Atspi.StateType.SELECTED) and states.contains(Atspi.StateType.CHECKED)):
        fail("the first pick does not report selected and checked")

    def press(n):
        tile = board[n]
        if Atspi.Action.get_n_actions(tile) < 1:
            fail("tile %d offers no action" % n)
        name = Atspi.Action.get_action_name(tile, 0)
        if name.lower() != "press":
            fail("tile %d's action is %r, not press" % (n, name))
        Atspi.Action.do_action(tile, 0)

    # Tile 45 shares neither row nor column with 12: the refusal goes to the title, and the
    # selection is dropped, exactly as for a click.
    del events[:]
    press(45)
    pump_until(lambda: selected_event("12", 0), "tile 12 deselected after pressing 45")
    pump_until(lambda: any(k == "object:property-change:accessible-name" and n == REFUSAL
                           for k, n, _, _ in events), "the refusal title as a name change")

    # A press with no pick makes the first pick.
    press(33)
    pump_until(lambda: selected_event("33", 1), "tile 33 picked by its press action")
    if focused_tile() != [12]:
        fail("the press action moved the keyboard cursor: %r" % focused_tile())

    if app_process.poll() is not None:
        fail("the program ended during the test")


if __name__ == "__main__":
    main()
