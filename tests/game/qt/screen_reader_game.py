#!/usr/bin/python3
# A whole game played by keys under the real screen reader, Orca, and heard as
# a blind player hears it: Orca's debug log holds each utterance as a "SPEECH
# OUTPUT" line. The test starts an X server, a private session bus with the
# accessibility bus, speech-dispatcher with its dummy output (no audio device),
# a window manager (without one the main window never gets the focus back
# after the Players dialog) and Orca, all of its own; then the program, whose
# dice it knows (screen_reader_table.cpp). Keys are pressed as a person does,
# a modifier held around its key.
#
# It seats a human and a computer player by keys, hearing each list's value;
# throws, moves a die and back, reads the board, opens the standings and the
# help on the main screen (read from its text by the arrow keys), banks,
# waits through the computer's turn, takes a Continue and plays on to the
# final standings: at each step the sentence a sighted player's view stands
# for must be heard. Exits 77 (skipped) with the reason where Orca or its
# helpers are missing, or another Orca of this user runs (Orca refuses a
# second one, and "--replace" would end the user's own).
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
HUMAN_FACES = "1,5,2,2,3,6"  # the human's first throw; every later human die shows a 1


def skip(reason):
    print("skipped: " + reason)
    sys.exit(SKIP)


def fail(reason):
    print("FAIL: " + reason)
    sys.exit(1)


if len(sys.argv) != 2:
    fail("usage: screen_reader_game.py <screen_reader_table program>")
program = sys.argv[1]

needed = {"orca": "orca", "Xvfb": "xvfb", "openbox": "openbox", "xdotool": "xdotool",
          "dbus-daemon": "dbus-daemon", "dbus-send": "dbus", "speech-dispatcher": "speech-dispatcher"}
for command, package in needed.items():
    if shutil.which(command) is None:
        skip("no %s (Debian package %s)" % (command, package))
if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
    skip("no accessibility bus (Debian package at-spi2-core)")
if not os.path.exists("/usr/lib/speech-dispatcher-modules/sd_dummy"):
    skip("no dummy output for speech-dispatcher (Debian package speech-dispatcher)")


def running_orcas():
    """PIDs of Orca processes of this user."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.stat("/proc/" + entry).st_uid != os.getuid():
                continue
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                args = f.read().split(b"\0")
            with open("/proc/%s/stat" % entry, "rb") as f:
                stat = f.read()
            name = stat[stat.find(b"(") + 1:stat.rfind(b")")]
            if stat[stat.rfind(b")") + 2:].startswith(b"Z"):
                continue  # ended, not yet reaped
        except OSError:
            continue
        if name == b"orca" or any(b"/usr/bin/orca" in arg or arg.endswith(b"/orca") for arg in args):
            found.append(int(entry))
    return found


if running_orcas():
    skip("another Orca of this user is running (only one can run per user)")

work = tempfile.mkdtemp(prefix="kestro-orca-")
home = os.path.join(work, "home")
runtime = os.path.join(work, "runtime")
log_dir = os.path.join(work, "logs")
for folder in (home, log_dir):
    os.makedirs(folder)
os.makedirs(runtime, mode=0o700)
env = dict(os.environ)
for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
    env.pop(key, None)
env.update({"HOME": home, "XDG_CONFIG_HOME": home + "/.config", "XDG_STATE_HOME": home + "/.local/state",
            "XDG_DATA_HOME": home + "/.local/share", "XDG_CACHE_HOME": home + "/.cache",
            "XDG_RUNTIME_DIR": runtime, "NO_AT_BRIDGE": "0", "GTK_MODULES": ""})
started = []  # processes this test started, ended in reverse order


def start(args, name, **kwargs):
    out = open(os.path.join(log_dir, name + ".log"), "wb")
    process = subprocess.Popen(args, env=env, stdout=out, stderr=subprocess.STDOUT, **kwargs)
    started.append(process)
    return process


def ours(pid):
    """Whether a process runs in this test's session (its runtime folder)."""
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            return ("XDG_RUNTIME_DIR=" + runtime).encode() in f.read().split(b"\0")
    except OSError:
        return False


def end_session():
    for process in reversed(started):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
    # The helpers the session bus started (the accessibility bus, speech-dispatcher).
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) != os.getpid() and ours(int(entry)):
            try:
                os.kill(int(entry), signal.SIGTERM)
            except OSError:
                pass
    if bus_pid:
        try:
            os.kill(bus_pid, signal.SIGTERM)
        except OSError:
            pass


def stopped(signum, frame):
    raise SystemExit("stopped by signal %d" % signum)


# A stop from outside (ctest's time-out) still ends what the test started, and
# the test ends itself well before that time-out.
signal.signal(signal.SIGTERM, stopped)
signal.signal(signal.SIGALRM, stopped)
signal.alarm(420)

# The accessibility registry answers within under a second or Orca gives up on
# it; on a busy machine the test's own desktop runs ahead of other work where
# the system allows it.
try:
    os.nice(-10)
except OSError:
    pass

bus_pid = 0
orca_log = os.path.join(log_dir, "orca.debug")
try:
    # The X server.
    read_fd, write_fd = os.pipe()
    start(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], "xvfb",
          pass_fds=(write_fd,))
    os.close(write_fd)
    display = os.read(read_fd, 16).decode().strip()
    os.close(read_fd)
    if not display:
        skip("the X server did not start")
    env["DISPLAY"] = ":" + display

    # A private session bus; the accessibility bus starts from it, turned on for every program.
    bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--nopidfile", "--print-address=1", "--print-pid=1"],
                         env=env, capture_output=True, text=True, timeout=20)
    lines = bus.stdout.split()
    if bus.returncode != 0 or len(lines) < 2:
        skip("the session bus did not start: " + bus.stderr.strip())
    env["DBUS_SESSION_BUS_ADDRESS"], bus_pid = lines[0], int(lines[1])
    a11y = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
                           "org.a11y.Bus.GetAddress"], env=env, capture_output=True, text=True, timeout=20)
    a11y_address = a11y.stdout.strip()
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                    "variant:boolean:true"], env=env, capture_output=True, timeout=20)

    # speech-dispatcher with its dummy output: Orca logs every utterance anyway.
    os.makedirs(home + "/.config/speech-dispatcher")
    with open(home + "/.config/speech-dispatcher/speechd.conf", "w") as conf:
        conf.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n'
                   'Include "/etc/speech-dispatcher/clients/*.conf"\n')

    start(["openbox", "--sm-disable"], "openbox")
    time.sleep(1)

    # Orca, unchanged but for a line-buffered debug file: each utterance is in
    # the file as it is spoken.
    buffered_orca = ("import builtins, sys\n"
                     "_open = builtins.open\n"
                     "def _open_lines(file, mode='r', *args, **kw):\n"
                     "    if isinstance(file, str) and file.endswith('.debug') and 'w' in mode and not args "
                     "and 'buffering' not in kw:\n"
                     "        return _open(file, mode, buffering=1, **kw)\n"
                     "    return _open(file, mode, *args, **kw)\n"
                     "builtins.open = _open_lines\n"
                     "sys.argv[0] = '/usr/bin/orca'\n"
                     "exec(compile(_open('/usr/bin/orca').read(), '/usr/bin/orca', 'exec'),"
                     " {'__name__': '__main__', '__file__': '/usr/bin/orca'})\n")

    speech = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(\{.*\}|\[.*\])?\s*$")

    class Ear:
        """What Orca said since the last look."""

        def __init__(self):
            self.offset = 0
            self.heard = []  # every utterance, in order

        def take(self):
            try:
                with open(orca_log, "rb") as f:
                    f.seek(self.offset)
                    data = f.read()
            except OSError:
                return []
            cut = data.rfind(b"\n") + 1
            self.offset += cut
            new = []
            for line in data[:cut].decode("utf-8", "replace").split("\n"):
                m = speech.search(line)
                if m:
                    new.append(m.group(1).strip())
            self.heard += new
            return new

        def wait_for(self, pattern, seconds, since):
            """Waits until an utterance since `since` matches; answers it."""
            deadline = time.time() + seconds
            while True:
                self.take()
                for said in self.heard[since:]:
                    if re.search(pattern, said):
                        return said
                if time.time() > deadline:
                    return None
                time.sleep(0.1)

    ear = Ear()
    # The registry starts on the first call to it; Orca waits less than a second
    # for its answer, so it is started, and heard from, before Orca.
    if a11y_address:
        for _ in range(30):
            ping = subprocess.run(["dbus-send", "--bus=" + a11y_address, "--print-reply", "--reply-timeout=10000",
                                   "--dest=org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                   "org.freedesktop.DBus.Peer.Ping"], env=env, capture_output=True, timeout=30)
            if ping.returncode == 0:
                break
            time.sleep(1)
    # Orca gives up when the accessibility registry is not up yet ("cannot
    # connect to the Desktop", as on a busy machine): it is started again, a few
    # times, waiting longer each time.
    for attempt in range(8):
        orca = start(["/usr/bin/python3", "-c", buffered_orca, "--debug", "--debug-file", orca_log], "orca")
        deadline = time.time() + 30
        while not ear.take() and orca.poll() is None and time.time() < deadline:
            time.sleep(0.2)
        if ear.heard:
            break
        if orca.poll() is None:
            orca.terminate()
            orca.wait(timeout=10)
        time.sleep(2 + attempt)
    if not ear.heard:
        with open(os.path.join(log_dir, "orca.log"), errors="replace") as out:
            said = out.read().strip()
        skip("Orca did not start: %s" % (said or "it said nothing within 30 seconds"))

    # The player: Ann at this machine, and Cy, seated as Human and made a
    # computer player by keys; computer players fast.
    os.makedirs(home + "/.config/Kestro")
    with open(home + "/.config/Kestro/Kestro.ini", "w") as settings:
        settings.write("[Players]\nNumOfPlayers=1\nPlayerOne=Ann\nPlayerOneComputer=0\n"
                       "PlayerTwo=Cy\nPlayerTwoComputer=0\n"
                       "[Settings]\nPlayingOrder=0\nComputerSpeed=1\n"
                       "[Messages]\nContinueMessageIsRandom=False\nKestroMessageIsRandom=False\n")
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["QT_QPA_PLATFORM"] = "xcb"
    kestro = start([program, HUMAN_FACES], "kestro")

    faults = []
    steps = []

    def key(chord):
        """Presses a key or chord as a person does: modifiers held about 80 ms around the key."""
        parts = chord.split("+")
        for modifier in parts[:-1]:
            subprocess.run(["xdotool", "keydown", modifier], env=env)
            time.sleep(0.08)
        subprocess.run(["xdotool", "key", parts[-1]], env=env)
        time.sleep(0.08)
        for modifier in reversed(parts[:-1]):
            subprocess.run(["xdotool", "keyup", modifier], env=env)

    def step(what, chord, *patterns, seconds=15):
        """Presses `chord` (None: none) and waits for each pattern to be heard, in any order."""
        since = len(ear.heard)
        if chord:
            key(chord)
        found = []
        for pattern in patterns:
            said = ear.wait_for(pattern, seconds, since)
            if said is None:
                faults.append("%s: never heard /%s/" % (what, pattern))
            found.append(said)
        ear.take()
        steps.append((what, chord, ear.heard[since:]))
        return found

    step("the Players dialog opens", None, r"^Players dialog", seconds=60)
    time.sleep(1)
    step("to the number of players", "shift+Tab", r"^Number of Players", r"^1\.?$")
    step("two players", "Down", r"^Number of Players, 2\.?$")
    step("to Player One's name", "Tab", r"^Player One")
    step("to Player One's type", "Tab", r"^Player One type combo box", r"^Human\.?$")
    step("to Player Two's name", "Tab", r"^Player Two")
    step("to Player Two's type", "Tab", r"^Player Two type combo box")
    step("Player Two a computer", "Down", r"^Player Two type, Computer\.?$")
    step("OK: the game begins", "Return", r"^Ann, your turn\.$")
    time.sleep(1)
    step("a throw", "alt+r", r"^Ann throws 1 2 2 3 5 6: 1 5 set aside, turn 150, 1000 needed to bank\.$")
    time.sleep(1)
    # Flat review (the keypad) shows what is on screen, the dice headings that
    # appeared with the throw too: the line above the focused die.
    step("the line above in flat review", "KP_Home", r"^KEEP\s+ROLL AGAIN$")
    step("to the 5 set aside", "Right", r"^Die 2: five, set aside")
    step("the 5 back to ROLL AGAIN", "space", r"^Die 2: five, free\. Turn 100\.$")
    step("and set aside again", "Return", r"^Die 2: five, set aside\. Turn 150\.$")
    step("a throw of the four free dice", "alt+r", r"^Ann throws 1 1 1 1: all four score, turn 2150, hot dice\.")
    # The banner that came with the hot dice, found below in flat review.
    since = len(ear.heard)
    for _ in range(4):
        key("KP_Prior")
        if ear.wait_for(r"^Keep on goin'!!$", 2, since):
            break
    else:
        faults.append("the banner: never heard in flat review")
    steps.append(("the banner in flat review", "KP_Prior", ear.heard[since:]))
    step("the board read", "ctrl+b", r"^Ann 0 to play, Cy 0; turn score 2150; 6 dice free\.$")
    step("the standings opened", "ctrl+a", r"1st Place: Ann 0 2nd Place: Cy 0")
    step("and closed", "Escape", r"^Kestro frame")
    time.sleep(1)
    # The help on the main screen opens as a window of its own, named by the
    # topic, with the reading position in the topic's text.
    step("the Help menu", "alt+h", r"^Search for Help on")
    step("to the main screen's help", "Down", r"^Help with Main Screen")
    step("the help opened", "Return", r"^Kestro Help - The main screen frame", r"^Help topic")
    step("its text read by keys", "Down", r"^The main screen holds the dice")
    step("and closed", "Escape", r"^Kestro frame")
    time.sleep(1)
    step("a bank, and the computer's turn", "alt+s", r"^Ann banks 2150, total 2150\. Cy's turn\.$",
         r"Cy throws 1 1 1 2 3 4: 1 1 1 set aside, turn 1000\.", r"Cy banks 1000, total 1000\.",
         r"Ann, your turn\. Continue possible: 1000 points, 3 dice\.", seconds=60)
    # Sentences of one event are spoken together: a Continue and its throw are one utterance.
    step("a Continue", "alt+c", r"^Ann takes over 1000 with Continue\.",
         r"Ann throws 1 1 1: all three score, turn 2000, hot dice\.")
    # Ann banks each turn, taking every Continue, until the final standings open.
    for turn in range(6):
        since = len(ear.heard)
        key("alt+s")
        said = ear.wait_for(r"FINAL ROUND|passed 15,000|Ann, your turn|Do you want to play again|Game Over",
                            90, since)
        ear.take()
        steps.append(("bank, turn %d" % (turn + 1), "alt+s", ear.heard[since:]))
        if said is None:
            faults.append("after a bank nothing came: no final round, no turn, no standings")
            break
        if re.search(r"FINAL ROUND|passed 15,000", said):
            if ear.wait_for(r"passed 15,000 points", 15, since) is None:
                faults.append("the final round's box was not read")
            time.sleep(0.5)
            step("the box closed", "Return", r"Do you want to play again", r"1st Place: \w+ \d+", seconds=90)
            break
        if re.search(r"Do you want to play again|Game Over", said):
            break
        time.sleep(0.5)
        step("Ann's turn", "alt+c" if "Continue possible" in said else "alt+r", r"Ann throws")
    if not any(re.search(r"1st Place: \w+ \d+ 2nd Place: \w+ \d+", said) for said in ear.heard):
        faults.append("the final standings' places and scores were never heard")
    key("alt+n")
    try:
        kestro.wait(timeout=20)
    except subprocess.TimeoutExpired:
        faults.append("the program did not end after No in the final standings")

    for what, chord, heard in steps:
        print("%-40s %-10s %s" % (what, chord or "", " | ".join(heard)))
    if faults:
        fail("; ".join(faults) + " (Orca's log: %s)" % orca_log)
    print("ok")
finally:
    end_session()
    if "faults" in globals() and not faults:
        shutil.rmtree(work, ignore_errors=True)
