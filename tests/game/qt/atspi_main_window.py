#!/usr/bin/python3
# Reads the running program over the desktop's accessibility bus (AT-SPI), as a
# screen reader does: the main window's dice are push buttons named by their
# state with a press action, the play buttons and the banner have names, the
# Players dialog's lists are named by what they choose; pressing OK and Roll
# through AT-SPI starts a game and the dice tell their new names as
# accessible-name changes. Run by on_accessibility_bus.sh, which gives it an X
# server and the bus; exits 77 (skipped) with the reason when they or the
# AT-SPI bindings are not there.
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(reason):
    print("skipped: " + reason)
    sys.exit(SKIP)


def fail(reason):
    print("FAIL: " + reason)
    sys.exit(1)


try:
    import pyatspi
    from gi.repository import GLib
except Exception as error:  # the bindings are missing
    skip("no AT-SPI bindings for Python (python3-pyatspi): %s" % error)

if len(sys.argv) != 2:
    fail("usage: atspi_main_window.py <program>")
program = sys.argv[1]
if not os.environ.get("DISPLAY"):
    skip("no X server (run it by on_accessibility_bus.sh)")
if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    skip("no session bus (run it by on_accessibility_bus.sh)")

home = tempfile.mkdtemp(prefix="kestro-atspi-")
os.makedirs(home + "/config/Kestro")
with open(home + "/config/Kestro/Kestro.ini", "w") as settings:
    settings.write("[Players]\nNumOfPlayers=1\nPlayerOne=Ann\nPlayerTypeOne=0\n"
                   "[Settings]\nPlayingOrder=0\n")
app = None
try:
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_STATE_HOME=home + "/state")
    app = subprocess.Popen([program], env=env)

    kestro = None
    for _ in range(100):
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            kestro = next((a for a in desktop if a is not None and a.name == "Kestro"), None)
        except Exception as error:
            skip("the accessibility bus does not answer: %s" % error)
        if kestro is not None and kestro.childCount >= 2:
            break
        time.sleep(0.2)
    else:
        skip("the program never appeared on the accessibility bus")

    def all_nodes(node):
        yield node
        for child in node:
            if child is not None:
                yield from all_nodes(child)

    def find(role, name):
        for node in all_nodes(kestro):
            if node.getRoleName() == role and node.name == name:
                return node
        return None

    # Action names as the bus gives them, in lower case ("Press" is "press").
    def actions(node):
        action = node.queryAction()
        return [action.getName(i).lower() for i in range(action.nActions)]

    def press(node):
        names = actions(node)
        node.queryAction().doAction(names.index("press") if "press" in names else 0)

    # Wait for the Players dialog, which opens after the splash.
    for _ in range(100):
        if find("combo box", "Number of Players") is not None:
            break
        time.sleep(0.2)
    faults = []
    dice = [n for n in all_nodes(kestro) if n.getRoleName() == "push button" and n.name.startswith("Die ")]
    if len(dice) != 6:
        faults.append("%d dice are push buttons, not 6" % len(dice))
    for die in dice:
        if "press" not in actions(die):
            faults.append("%s has no press action (%s)" % (die.name, actions(die)))
    for name in ("Roll", "Stop/Score", "Continue"):
        if find("push button", name) is None:
            faults.append("no push button %s" % name)
    if find("label", "Kestro!!") is None:
        faults.append("the banner is not read as Kestro!!")
    rows = ["One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"]
    for name in ["Number of Players"] + ["Player %s type" % row for row in rows]:
        if find("combo box", name) is None:
            faults.append("no combo box named %s" % name)
    if faults:
        fail("; ".join(faults))

    # The dice headings are hidden before the first throw. A screen reader keeps
    # the states it has read while its event loop runs, so they are read first
    # from within the loop, as a screen reader takes its first look.
    def states(node):
        held = node.getState()
        return [name for name, state in (("visible", pyatspi.STATE_VISIBLE), ("showing", pyatspi.STATE_SHOWING))
                if held.contains(state)]

    def heading(name):
        return next((n for n in all_nodes(kestro) if n.getRoleName() == "label" and n.name.strip() == name), None)

    first_look, second_look = [], []

    def look_at_headings(into):
        for name in ("KEEP", "ROLL AGAIN"):
            node = heading(name)
            into.append("%s %s" % (name, states(node) if node else "missing"))

    # OK, then Roll: the dice tell their new names.
    told = []

    def on_name(event):
        if event.source is not None and event.source.name.startswith("Die "):
            told.append(event.source.name)

    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    # A screen reader listens to state changes, which keep the states it has read up to date.
    pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed")
    steps = [lambda: look_at_headings(first_look), lambda: press(find("push button", "OK")),
             lambda: press(find("push button", "Roll")), lambda: look_at_headings(second_look)]

    def next_step():
        if steps:
            try:
                steps.pop(0)()
            except Exception as error:
                print("a step failed: %s" % error)
            return True
        pyatspi.Registry.stop()
        return False

    GLib.timeout_add(1500, next_step)
    GLib.timeout_add(15000, lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    if first_look != ["KEEP []", "ROLL AGAIN []"]:
        fail("before the first throw the headings read %s" % first_look)
    if not told:
        fail("no die told a new name after Roll")
    # Shown by the throw, the headings read as on screen (flat review shows
    # only what is both visible and showing).
    if second_look != ["KEEP ['visible', 'showing']", "ROLL AGAIN ['visible', 'showing']"]:
        fail("after the throw the headings read %s" % second_look)
    print("the dice told %d new names, for example %r" % (len(told), told[0]))
    print("ok")
finally:
    if app is not None:
        app.kill()
    shutil.rmtree(home, ignore_errors=True)
