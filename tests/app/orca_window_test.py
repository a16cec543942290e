#!/usr/bin/python3
"""The built program used with the keyboard under Orca (run by with-orca),
checked by what Orca says: the window's caption at start, each control's
name and role on Tab, the new result after a calculation and nothing after
an unchanged one, the error box's text when it opens (a long one whole), and
no result after a failed calculation.

    orca_window_test.py <roots>
"""
import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "screen_reader"))
from spoken import WAIT, Checks, Transcript, key  # noqa: E402

CAPTION = "Расчет корней квадратного уравнения"
RESULT = "Дискриминант равен 88 x1= -0.3096 x2= -9.69041575982343"
INVALID = "'{}' is not a valid floating point value."
check = Checks()


def set_box(pid, name, text):
    """Puts text into the box named name over AT-SPI, as typing it would,
    without a key echo for each character."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            box = pyatspi.findDescendant(app, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.name == name)
            box.queryEditableText().setTextContents(text)
            return
    raise AssertionError(f"no box {name}")


def error_box_says(said, message):
    """An error box opening: its role and title, its text, its button."""
    opened = said.wait_for("OK push button.")
    shown = [u if len(u) < 100 else f"{u[:40]}...({len(u)} characters)" for u in opened[-3:]]
    check(opened[-3:] == ["alert roots.", message, "OK push button."],
          f"the error box opens as an alert with its text: {shown}")
    check(not any(u.startswith("notification") for u in opened), "no result is announced")
    closed = said.press("Return", "Рассчитать push button.")
    check(closed == ["return", f"{CAPTION} frame.", "Рассчитать push button."],
          f"after OK the focus is back on the button: {closed}")


def main():
    said = Transcript()
    said.mark()
    program = subprocess.Popen([sys.argv[1]], stdin=subprocess.DEVNULL)
    try:
        start = said.wait_for("a= text.")
        check(f"{CAPTION} frame." in start, f"at start, the window by its caption, then the focus: {start}")

        # Round the tab order, each control by its name and role, and back.
        for name in ("b= text.", "c= text.", "Рассчитать push button.", "Завершить push button.", "a= text."):
            heard = said.press("Tab", lambda u: u.endswith((" text.", " push button.")))
            check(heard[-1] == name, f"Tab: {heard[-1]}")
        for name in ("Завершить push button.", "Рассчитать push button."):
            heard = said.press("shift+Tab", lambda u: u.endswith((" text.", " push button.")))
            check(heard[-1] == name, f"Shift+Tab: {heard[-1]}")

        heard = said.press("space", lambda u: u.startswith(("notification", "alert")))
        check(heard == ["space", f"notification {RESULT}."], f"the result, at once: {heard}")

        # The same result again: nothing but the key, and the focus stays.
        said.press("space", "space")
        check(said.quiet_for(0.5) == [], "an unchanged result is not announced")
        heard = said.press("Tab", "Завершить push button.")
        check(heard == ["tab", "Завершить push button."], f"nothing more before the next control: {heard}")

        # A text that is not a number: the error box and its text.
        for name in ("Рассчитать push button.", "c= text.", "b= text."):
            said.press("shift+Tab", name)
        for letter in "abc":
            said.press(letter, letter)
        said.press("Tab", "c= text.")
        said.press("Tab", "Рассчитать push button.")
        said.mark()
        key("space")
        error_box_says(said, INVALID.format("abc"))

        # A long text is spoken whole.
        long_text = "1" * 300 + "x"
        set_box(program.pid, "b=", long_text)
        said.mark()
        key("space")
        error_box_says(said, INVALID.format(long_text))

        said.press("Tab", "Завершить push button.")
        key("space")
        code = program.wait(timeout=WAIT)
        check(code == 0, f"Завершить ends the program with {code}")
    except AssertionError as failure:
        check(False, str(failure))
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    check.exit()


if __name__ == "__main__":
    main()
