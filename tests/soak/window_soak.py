"""The window's soak: the built program under openbox on an Xvfb of its own,
driven as a user drives it (XTEST keys and clicks through xdotool, after
making sure one of its windows is the active one), with a seeded stream of
actions: keys, typing (Cyrillic too), clicks in the window and in the error
box, a double click on "Рассчитать", long pastes, resizes, minimise and
restore. After every action it waits until the program has handled all the
input queued for it (two _NET_WM_PING round trips: the program answers them
from its event loop, after the events that came before), then checks: the
process alive and answering, at most one error box, the focus on a control
(read over AT-SPI) whenever no box is open, an error leaves the result area
as it was, the worked example exact, and its resident memory within bound.

It runs itself in a D-Bus session with an accessibility bus of its own:
    window_soak.py --roots build/release/src/app/roots [--seed S] [--actions N]
        [--rss-limit-mb M] [--replay LOG] [--shrink]
"""

import argparse
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib
import Xlib.error
from Xlib import X, Xatom, display, protocol

import soak

CAPTION = "Расчет корней квадратного уравнения"
CONTROL_NAMES = {"a=", "b=", "c=", "Рассчитать", "Завершить"}
# Centres of the controls in the client area, as laid out at 96 dots per inch.
EDIT_CENTRES = {1: (192, 64), 2: (192, 104), 3: (192, 144)}
BUTTON1_CENTRE = (368, 188)
BUTTON2_RECT = (312, 216, 113, 25)  # "Завершить": a click there ends the program
# Keysyms for what the actions type; the Cyrillic ones are mapped onto spare
# keycodes once at the start, so that xdotool never remaps the keyboard in a
# run (a remapping makes the window manager grab its keys again, and keys
# sent meanwhile can overtake a click).
KEYSYMS = {".": "period", ",": "comma", "-": "minus", "+": "plus", " ": "space",
           "ж": "Cyrillic_zhe", "а": "Cyrillic_a", "б": "Cyrillic_be", "в": "Cyrillic_ve"}


def end_with_the_rig():
    """For the children: SIGTERM when the rig itself dies, however it dies."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def keysym_name(character):
    return KEYSYMS.get(character, character)


class Window:
    def __init__(self, rest):
        parser = argparse.ArgumentParser()
        parser.add_argument("--roots", required=True)
        parser.add_argument("--rss-limit-mb", type=float, default=300)
        parser.add_argument("--answer-seconds", type=float, default=20,
                            help="how long the program may take to answer after an action")
        arguments = parser.parse_args(rest)
        self.roots = arguments.roots
        self.rss_limit_kb = arguments.rss_limit_mb * 1024
        self.answer_seconds = arguments.answer_seconds
        self.state = tempfile.mkdtemp(prefix="roots-soak-")
        self.processes = []  # Xvfb, openbox: ended by pid in close()
        self.program = None
        self.rss = []
        self.finished = 0  # runs ended by the finish button, and started again
        self.may_finish = False
        try:
            self.start_display()
        except BaseException:
            self.close()
            raise

    # ---- the display, once for every run
    def start_display(self):
        # Two servers started at once can pick the same display number, and
        # the second then ends: start another.
        for attempt in range(5):
            if self.start_xvfb():
                break
            if attempt == 4:
                raise SystemExit("window_soak: no Xvfb would start")
        self.root = self.x.screen().root
        self.start_window_manager()

    def start_xvfb(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True, preexec_fn=end_with_the_rig)
        self.processes.append(xvfb)
        os.close(write_end)
        ready, _, _ = select.select([read_end], [], [], 10)
        number = os.read(read_end, 64).decode().strip() if ready else ""
        os.close(read_end)
        if not number:
            xvfb.terminate()
            return False
        os.environ["DISPLAY"] = f":{number}"
        os.environ["QT_QPA_PLATFORM"] = "xcb"
        os.environ.pop("WAYLAND_DISPLAY", None)
        for _ in range(50):
            try:
                self.x = display.Display()
                return True
            except Exception:  # the socket a moment after the number
                if xvfb.poll() is not None:
                    return False
                time.sleep(0.1)
        xvfb.terminate()
        return False

    def start_window_manager(self):
        # The program's answers to the pings arrive on the root window.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.atom = lambda name: self.x.intern_atom(name)
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, XDG_CONFIG_HOME=self.state),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=end_with_the_rig)
        self.processes.append(wm)
        deadline = time.monotonic() + 10
        while self.root.get_full_property(self.atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType) is None:
            if time.monotonic() > deadline:
                raise SystemExit("window_soak: openbox did not start")
            time.sleep(0.1)
        self.map_keysyms()
        self.ping_serial = 0

    def map_keysyms(self):
        from Xlib import XK

        XK.load_keysym_group("cyrillic")  # without it the Cyrillic names are NoSymbol
        first = self.x.display.info.min_keycode
        count = self.x.display.info.max_keycode - first + 1
        mapping = self.x.get_keyboard_mapping(first, count)
        # Not keycode 8, which has no key in the server's XKB key names.
        spare = [first + i for i, syms in enumerate(mapping) if not any(syms) and first + i > 8]
        wanted = {name: XK.string_to_keysym(name) for name in KEYSYMS.values()}
        unknown = [name for name, keysym in wanted.items() if keysym == X.NoSymbol]
        if unknown:
            raise SystemExit(f"window_soak: no keysym for {unknown}")
        missing = [s for s in wanted.values() if self.x.keysym_to_keycode(s) == 0]
        for keycode, keysym in zip(spare, missing):
            self.x.change_keyboard_mapping(keycode, [(keysym, keysym)])
        self.x.sync()
        now = {keysym for syms in self.x.get_keyboard_mapping(first, count) for keysym in syms}
        unmapped = [name for name, keysym in wanted.items() if keysym not in now]
        if unmapped:
            raise SystemExit(f"window_soak: no spare keycode for {unmapped}")

    def close(self):
        self.stop()
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(self.state, ignore_errors=True)

    # ---- the program, once per run
    def start(self):
        self.program = subprocess.Popen([self.roots], stdin=subprocess.DEVNULL, preexec_fn=end_with_the_rig,
                                        stderr=open(os.path.join(self.state, "stderr"), "w"))
        deadline = time.monotonic() + 30
        self.main = None
        while self.main is None:
            if time.monotonic() > deadline or self.program.poll() is not None:
                raise soak.Failure("the window did not appear")
            self.main = next((w for w in self.client_windows() if self.title(w) == CAPTION), None)
            time.sleep(0.1)
        self.frame = None
        while self.frame is None:
            if time.monotonic() > deadline:
                raise soak.Failure("the window is not on the accessibility bus")
            self.frame = self.accessible_frame()
            time.sleep(0.1)
        self.designed_size = self.client_area(self.main)[2:]
        nodes = list(self.descendants(self.frame))
        self.area = next(n for n in nodes if n.getRole() == pyatspi.ROLE_LABEL and n.name not in ("a=", "b=", "c="))
        self.settle()

    def stop(self):
        if self.program is None:
            return
        if self.program.poll() is None:
            self.program.terminate()
            try:
                self.program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait()
        self.program = None

    # ---- what X says
    def client_windows(self):
        """The program's managed windows, in stacking order."""
        listed = self.root.get_full_property(self.atom("_NET_CLIENT_LIST_STACKING"), Xatom.WINDOW)
        windows = []
        for wid in (listed.value if listed else []):
            window = self.x.create_resource_object("window", wid)
            try:
                pid = window.get_full_property(self.atom("_NET_WM_PID"), Xatom.CARDINAL)
            except Exception:  # gone meanwhile
                continue
            if pid is not None and pid.value[0] == self.program.pid:
                windows.append(window)
        return windows

    def title(self, window):
        try:
            name = window.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
        except Exception:
            return None
        return name.value.decode("utf-8", "replace") if name else None

    def boxes(self):
        return [w for w in self.client_windows() if w.id != self.main.id]

    def active(self):
        value = self.root.get_full_property(self.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        return value.value[0] if value else 0

    def client_area(self, window):
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return -origin.x, -origin.y, geometry.width, geometry.height

    def settled_client_area(self, window, quiet=0.06, timeout=5.0):
        """The client area once the window is viewable and the window manager
        has stopped moving it. Openbox animates a restore, and the window is
        already the active one while its frame still slides into place: a
        click aimed from an origin read then lands tens of pixels off, on
        "Завершить" below "Рассчитать". The animation moves the frame every
        frame of the screen (about 17 ms), so a few still readings mean it
        has ended."""
        deadline = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while True:
            viewable = window.get_attributes().map_state == X.IsViewable
            area = self.client_area(window) if viewable else None
            now = time.monotonic()
            if area != last:
                last, since = area, now
            elif area is not None and now - since >= quiet:
                return area
            if now > deadline:
                raise soak.Failure(f"the window did not come to rest within {timeout:.0f} s "
                                   f"({'at ' + str(last) if last else 'not viewable'})")
            time.sleep(0.01)

    def ping(self):
        """One _NET_WM_PING round trip with the main window: answered from
        the program's event loop once it has dispatched what came before."""
        self.ping_serial += 1
        serial = self.ping_serial
        event = protocol.event.ClientMessage(window=self.main, client_type=self.atom("WM_PROTOCOLS"),
                                             data=(32, [self.atom("_NET_WM_PING"), serial, self.main.id, 0, 0]))
        self.main.send_event(event, event_mask=X.NoEventMask)
        self.x.flush()
        deadline = time.monotonic() + self.answer_seconds
        while True:
            while self.x.pending_events():
                answer = self.x.next_event()
                if (answer.type == X.ClientMessage and answer.window.id == self.root.id
                        and answer.data[1][0] == self.atom("_NET_WM_PING") and answer.data[1][1] == serial):
                    return
            if self.program.poll() is not None:
                raise soak.Failure(f"the program ended with {self.program.returncode}{self.stderr_tail()}")
            left = deadline - time.monotonic()
            if left <= 0:
                raise soak.Failure(f"no answer to a ping within {self.answer_seconds:.0f} s")
            select.select([self.x.fileno()], [], [], min(left, 0.5))

    def exited_within(self, seconds):
        """The program's exit status, or None when it still runs after seconds."""
        try:
            return self.program.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def restart_after_finish(self):
        self.finished += 1
        self.program = None
        self.start()

    def stderr_tail(self):
        with open(os.path.join(self.state, "stderr"), errors="replace") as f:
            text = f.read()[-4000:]
        return f"; its standard error:\n{text}" if text else ""

    def settle(self):
        self.x.sync()
        try:
            self.ping()
            self.ping()
        except soak.Failure:
            # The finish button ends the program with 0; a user starts it again.
            if not (self.may_finish and self.program.poll() == 0):
                raise
            self.restart_after_finish()
        else:
            # The pings may be answered just before the program, having
            # closed its window, leaves its event loop.
            if self.may_finish and self.exited_within(5) == 0:
                self.restart_after_finish()
        self.may_finish = False
        # What the accessibility bus sent meanwhile.
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    # ---- what AT-SPI says
    def accessible_frame(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.program.pid:
                self.app = app
                return next((c for c in app if c is not None and c.name == CAPTION), None)
        return None

    def open_boxes(self):
        """The error boxes the program itself has open: its top-level alerts."""
        self.app.clear_cache()
        return [c for c in self.app if c is not None and c.getRole() == pyatspi.ROLE_ALERT]

    def descendants(self, node):
        for child in node:
            if child is None:
                continue
            yield child
            yield from self.descendants(child)

    def result_text(self):
        text = self.area.queryText()
        return text.getText(0, text.characterCount)

    def focused_control(self):
        for node in self.descendants(self.frame):
            node.clear_cache()
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node.name
        return None

    def focus_once_settled(self, seconds=3.0):
        """The focused control, asked again for a few seconds while it is on
        none: a box that is opening or has just closed, and the focus on its
        way back from it, are states of a moment between the window manager
        and the program, not a lost focus. A focus that stays lost fails."""
        deadline = time.monotonic() + seconds
        while True:
            self.activate()
            focused = self.focused_control()
            if focused in CONTROL_NAMES or self.box_open() or time.monotonic() > deadline:
                return focused
            time.sleep(0.1)
            self.settle()

    def box_open(self):
        return bool(self.open_boxes()) or bool(self.boxes())

    # ---- the actions
    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], check=True, stdout=subprocess.DEVNULL)

    def activate(self):
        """The box, when one is open, else the main window, made the active
        window before keys go to it."""
        boxes = self.boxes()
        target = boxes[-1] if boxes else self.main
        if self.active() != target.id:
            self.xdotool("windowactivate", "--sync", str(target.id))
            self.settle()

    def keys(self, *names):
        self.activate()
        self.xdotool("key", "--delay", "0", *names)

    def click(self, window, x, y, repeat=1):
        left, top, _, _ = self.settled_client_area(window)
        bx, by, bw, bh = BUTTON2_RECT
        if window.id == self.main.id and bx <= x < bx + bw and by <= y < by + bh and not self.boxes():
            self.may_finish = True
        self.xdotool("mousemove", str(left + x), str(top + y), "click", "--repeat", str(repeat),
                     "--delay", "60", "1")

    def click_fraction(self, window, fx, fy):
        _, _, width, height = self.settled_client_area(window)
        self.click(window, int(fx * (width - 1)), int(fy * (height - 1)))

    def set_box(self, number, text):
        self.click(self.main, *EDIT_CENTRES[number])
        self.keys("ctrl+a", *[keysym_name(c) for c in text])

    def act(self, action):
        kind = action["kind"]
        boxes = self.boxes()
        if kind in ("key", "type"):
            names = [action["key"]] if kind == "key" else [keysym_name(c) for c in action["text"]]
            if any(n in ("Return", "space") for n in names) and not boxes and self.focused_control() == "Завершить":
                self.may_finish = True
            self.keys(*names)
        elif kind == "click":
            self.click_fraction(self.main, action["x"], action["y"])
        elif kind == "click-box":
            self.click_fraction(boxes[-1] if boxes else self.main, action["x"], action["y"])
        elif kind == "double-click-calculate":
            self.click(self.main, *BUTTON1_CENTRE, repeat=2)
        elif kind == "long-paste":
            if boxes:
                return
            clip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=end_with_the_rig)
            try:
                clip.stdin.write((action["digit"] * action["length"]).encode())
                clip.stdin.close()
                time.sleep(0.2)  # xclip owns the selection once it has read its input
                self.click(self.main, *EDIT_CENTRES[action["box"]])
                self.keys("ctrl+a", "ctrl+v")
                self.settle()
            finally:
                clip.terminate()
                clip.wait()
        elif kind == "resize":
            self.xdotool("windowsize", "--sync", str(self.main.id), str(action["width"]), str(action["height"]))
        elif kind == "minimize-restore":
            self.xdotool("windowminimize", "--sync", str(self.main.id))
            self.settle()
            # As a user does, the next action waits until the window is back
            # in its place; one that openbox has made active but left
            # unmapped is asked for again, as a second click on its taskbar
            # entry would.
            for attempt in range(3):
                self.xdotool("windowactivate", "--sync", str(self.main.id))
                try:
                    self.settled_client_area(self.main, timeout=2.0)
                    break
                except soak.Failure:
                    if attempt == 2:
                        raise
        elif kind == "worked-example":
            # A box that an action before opened may reach the window manager
            # and the accessibility tree a moment after the program answers:
            # the user sees it and closes it first.
            time.sleep(0.2)
            self.settle()
            for _ in range(3):
                if not self.box_open():
                    break
                self.keys("Escape")
                self.settle()
            # Made large enough to show the controls again, as a user would.
            width, height = self.designed_size
            self.xdotool("windowsize", "--sync", str(self.main.id), str(width), str(height))
            for number, text in enumerate(soak.WORKED_EXAMPLE, 1):
                self.set_box(number, text)
            self.click(self.main, *BUTTON1_CENTRE)
        else:
            raise ValueError(kind)

    # ---- the invariants
    def check(self, full):
        if self.program.poll() is not None:
            raise soak.Failure(f"the program ended with {self.program.returncode}{self.stderr_tail()}")
        boxes = self.open_boxes()
        if len(boxes) > 1 or len(self.boxes()) > 1:
            raise soak.Failure(f"{len(boxes)} error boxes open ({len(self.boxes())} box windows)")
        # A box the window manager has, while the program's accessibility
        # tree is a moment behind, counts as open.
        if not boxes and not self.boxes():
            focused = self.focus_once_settled()
            if focused not in CONTROL_NAMES and not self.box_open():
                try:
                    state = self.main.get_wm_state()
                except Xlib.error.BadWindow:
                    raise soak.Failure(f"no box open, the focus on {focused!r} and the window gone "
                                       f"(the program {'ended with ' + str(self.program.poll()) if self.program.poll() is not None else 'still runs'})"
                                       f"{self.stderr_tail()}")
                raise soak.Failure(f"no box open and the focus on {focused!r} (active window {self.active():#x}, "
                                   f"the window {self.main.id:#x} in state {state.state if state else None})")
        if full:
            with open(f"/proc/{self.program.pid}/status") as status:
                rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
            self.rss.append(rss)
            if rss > self.rss_limit_kb:
                raise soak.Failure(f"resident memory {rss / 1024:.0f} MB, above {self.rss_limit_kb / 1024:.0f} MB")

    def check_worked_example(self):
        if self.box_open() or self.result_text() != soak.WORKED_RESULT:
            raise soak.Failure(f"the worked example gave {self.result_text()!r} (box open: {self.box_open()})")

    def summary(self):
        finished = f"finished by its button and started again {self.finished} times"
        if not self.rss:
            return f"no memory figure; {finished}"
        mb = [k / 1024 for k in self.rss]
        return f"resident memory {mb[0]:.0f} MB first, {max(mb):.0f} MB most, {mb[-1]:.0f} MB last; {finished}"


def in_a_session_of_its_own():
    """Runs this script again in a D-Bus session with an accessibility bus of
    its own, under a runtime directory of its own: the bus's socket lives
    there, and runs side by side must not share it."""
    runtime = tempfile.mkdtemp(prefix="roots-soak-runtime-")
    os.chmod(runtime, 0o700)
    helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "with-accessibility-bus")
    environment = dict(os.environ, XDG_RUNTIME_DIR=runtime, ROOTS_SOAK_SESSION="1")
    try:
        return subprocess.run([helper, sys.executable, os.path.abspath(__file__), *sys.argv[1:]],
                              env=environment).returncode
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    if not os.environ.get("ROOTS_SOAK_SESSION"):
        sys.exit(in_a_session_of_its_own())
    window = None
    # Ended by a signal (ctest's timeout): the clean-up still runs.
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, lambda n, _: sys.exit(128 + n))

    def factory(rest):
        global window
        window = Window(rest)
        return window

    try:
        code = soak.main(factory, __doc__, default_actions=200, default_every=20)
    finally:
        if window is not None:
            window.close()
    sys.exit(code)
