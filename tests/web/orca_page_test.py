"""The web edition's page in chromium (not headless, its accessibility on)
used with the keyboard under Orca (run by with-orca), checked by what Orca
says: each new result whole and once, nothing for an unchanged one, the
error box's text when it opens, and no result read again when it closes.

    /usr/bin/python3 tests/web/orca_page_test.py --web build/web
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "screen_reader"))
from browser import page_url, start_browser, wait_ready  # noqa: E402
from spoken import Checks, Transcript  # noqa: E402

RESULT = "Дискриминант равен 88 x1= -0.3096 x2= -9.69041575982343"
SECOND_RESULT = "Дискриминант равен 0 x1= -5 x2= -5"
MESSAGE = "'a' is not a valid floating point value."
check = Checks()


def a_result(utterance):
    return utterance.startswith("Дискриминант")


def calculate(said, expected):
    """Space on Рассчитать: the new result, said once and whole."""
    heard = said.press("space", a_result)
    check(heard[-1] == expected, f"the new result, whole: {heard[-1]!r}")
    check(said.quiet_for(0.5) == [], "said once")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    web = parser.parse_args().web

    said = Transcript()
    said.mark()
    driver = start_browser(headless=False, arguments=["--force-renderer-accessibility"])
    try:
        driver.get(page_url(web))
        wait_ready(driver)
        # At load Orca may read the focused box before chromium has given it
        # its name (seen on a busy machine): the names are checked on Tab.
        said.wait_for(lambda u: u in ("a= entry 1 selected.", "entry 1 selected."))
        said.press("shift+Tab", "Завершить push button.")
        said.press("Tab", "a= entry 1 selected.")
        for name in ("b= entry 10 selected.", "c= entry 3 selected.", "Рассчитать push button."):
            said.press("Tab", name)

        calculate(said, RESULT)
        # The same result again: nothing but the key.
        said.press("space", "space")
        check(said.quiet_for(0.5) == [], "an unchanged result is not announced")

        # Another result (c = 25): announced in its turn.
        said.press("shift+Tab", "c= entry 3 selected.")
        said.press("2", "2")
        said.press("5", "5")
        said.press("Tab", "Рассчитать push button.")
        calculate(said, SECOND_RESULT)

        # A text that is not a number: the box's text when it opens; no result.
        said.press("shift+Tab", "c= entry 25 selected.")
        said.press("a", "a")
        said.press("Tab", "Рассчитать push button.")
        heard = said.press("space", "OK push button.")
        check(MESSAGE in heard, f"the error box's text when it opens: {heard}")
        # Orca reads the box again as it settles (the alert, then the focus).
        heard += said.quiet_for(0.5)
        check(not any(a_result(u) for u in heard), "no result")
        said.press("Return", "return")
        after = said.quiet_for(1.0)
        check(not any(a_result(u) for u in after), f"no result read again when the box closes: {after}")
        check(driver.execute_script("return document.activeElement.id") == "Button1", "the focus is back on Рассчитать")
    except AssertionError as failure:
        check(False, str(failure))
    finally:
        driver.quit()
    check.exit()


if __name__ == "__main__":
    main()
