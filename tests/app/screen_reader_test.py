#!/usr/bin/python3
"""The built program as a screen reader sees it from outside, over AT-SPI
(run by with-accessibility-bus on an X display): the window a frame named by
its caption, the boxes editable texts named a=, b=, c=, the buttons with
Press, the result area's text read through its text interface and announced
when it changes (a notification shown), and the error box an alert whose
description or a showing label is the box's text.

    screen_reader_test.py <roots>
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

CAPTION = "Расчет корней квадратного уравнения"
RESULT = "Дискриминант равен 88\nx1= -0.3096\nx2= -9.69041575982343"
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def wait_for(find, what, seconds=10.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    sys.exit(f"FAIL {what}: not found")


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def press(node):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    check("Press" in names, f"{node.name}: offers Press ({names})")
    actions.doAction(names.index("Press"))


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def spoken_of(event):
    """What a screen reader speaks at once for event: a notification being
    shown, its name; None for anything else."""
    if event.type.startswith("object:state-changed") and event.detail1 \
            and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        return event.source.name
    return None


def run_loop_while(action, seconds):
    """Runs action inside the event loop, so that events arrive, for seconds."""
    loop = GLib.MainLoop()
    GLib.timeout_add(100, lambda: (action(), False)[1])
    GLib.timeout_add(int(seconds * 1000), lambda: (loop.quit(), False)[1])
    loop.run()


def main():
    program = subprocess.Popen([sys.argv[1]], stdin=subprocess.DEVNULL)
    try:
        app = wait_for(lambda: application(program.pid), "the program on the accessibility bus")
        frame = wait_for(lambda: next((c for c in app if c is not None and c.name == CAPTION), None),
                         "the window")
        check(frame.getRoleName() == "frame", f"the window is a frame named by its caption ({frame.getRoleName()})")

        nodes = list(descendants(frame))
        boxes = [n for n in nodes if n.getRole() == pyatspi.ROLE_TEXT]
        check([b.name for b in boxes] == ["a=", "b=", "c="], f"the boxes, named {[b.name for b in boxes]}")
        check(all(b.getState().contains(pyatspi.STATE_EDITABLE) for b in boxes), "the boxes are editable")
        check([text_of(b) for b in boxes] == ["1", "10", "3"], "the boxes hold 1, 10, 3")
        buttons = {n.name: n for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        check(sorted(buttons) == ["Завершить", "Рассчитать"], f"the buttons {sorted(buttons)}")
        labels = [n for n in nodes if n.getRole() == pyatspi.ROLE_LABEL and n.name not in ("a=", "b=", "c=")]
        check(len(labels) == 1, f"one result area ({[l.name for l in labels]})")
        area = labels[0]
        check(area.name == "Результат" and text_of(area) == "", "the result area before a calculation: named, empty")

        events = []
        listener = lambda event: events.append((event.type, event.source, spoken_of(event)))
        pyatspi.Registry.registerEventListener(listener, "object:text-changed", "object:property-change:accessible-name",
                                               "object:state-changed:showing")
        run_loop_while(lambda: press(buttons["Рассчитать"]), 1.5)
        check(text_of(area) == RESULT, f"the result area's text after Press: {text_of(area)!r}")
        check(area.name == RESULT, "its name is its text")
        check(any(t.startswith("object:text-changed:insert") and s == area for t, s, _ in events),
              f"the new text is sent as inserted ({sorted(set(t for t, _, _ in events))})")
        # A screen reader speaks a label's change only while it has the focus;
        # what it speaks at once is a notification being shown.
        spoken = [said for _, _, said in events if said is not None]
        check(spoken == [RESULT], f"the new text is announced once, as it is ({spoken})")
        events.clear()
        run_loop_while(lambda: press(buttons["Рассчитать"]), 1.0)
        spoken = [said for _, _, said in events if said is not None]
        check(spoken == [], f"the same result again announces nothing ({spoken})")

        # A text that is not a number, typed over AT-SPI: the error box.
        boxes[1].queryEditableText().setTextContents("abc")
        run_loop_while(lambda: press(buttons["Рассчитать"]), 1.0)
        alert = wait_for(lambda: next((c for c in application(program.pid) if c is not None
                                       and c.getRole() == pyatspi.ROLE_ALERT), None), "the error box")
        shown = "'abc' is not a valid floating point value."
        # The text view holds the quoted text isolated (U+2068 ... U+2069),
        # as drawn; the description is the message as it is.
        drawn = "'\u2068abc\u2069' is not a valid floating point value."
        texts = [text_of(n) for n in descendants(alert) if "Text" in pyatspi.listInterfaces(n)]
        check(drawn in texts, f"the error box is an alert holding its text ({texts})")
        # What a screen reader speaks of an alert when it opens: its showing
        # labels, or its description. A hidden label is not read.
        showing_labels = [n.name for n in descendants(alert) if n.getRole() == pyatspi.ROLE_LABEL
                          and n.getState().contains(pyatspi.STATE_SHOWING)]
        check(alert.description == shown or shown in showing_labels,
              f"the alert's description or a showing label is the box's text "
              f"({alert.description!r}, {showing_labels})")
        ok = next(n for n in descendants(alert) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        check(ok.name == "OK", f"its one button, {ok.name!r}")
        run_loop_while(lambda: press(ok), 0.5)
        run_loop_while(lambda: press(buttons["Завершить"]), 0.5)
        code = program.wait(timeout=10)
        check(code == 0, f"finished with {code}")
    finally:
        if program.poll() is None:
            program.kill()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
