"""The web page's soak: a seeded stream of user actions in headless chromium
(keys, typing, clicks in the window and in the error box, long pastes,
resizes, the page frozen and brought back), with the invariants checked
after every action: the page answers, at most one error box, the focus on a
control whenever no box is open, an error leaves the result area as it was,
the worked example exact, and the JS heap (after a collection) within its
bound.

    /usr/bin/python3 tests/soak/page_soak.py --web build/web [--seed S] [--actions N]
        [--heap-limit-mb M] [--replay LOG] [--shrink]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))

from selenium.common.exceptions import WebDriverException  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.actions.action_builder import ActionBuilder  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.remote.remote_connection import RemoteConnection  # noqa: E402

import soak  # noqa: E402
from browser import page_url, start_browser, wait_ready  # noqa: E402

KEY_NAMES = {"Tab": Keys.TAB, "Return": Keys.ENTER, "space": Keys.SPACE, "Escape": Keys.ESCAPE,
             "BackSpace": Keys.BACKSPACE, "Delete": Keys.DELETE, "Left": Keys.LEFT, "Right": Keys.RIGHT,
             "Home": Keys.HOME, "End": Keys.END}
CONTROLS = {"Edit1", "Edit2", "Edit3", "Button1", "Button2"}
SNAPSHOT = """
const box = document.getElementById('ErrorBox');
return {boxes: document.querySelectorAll('dialog[open]').length, open: box.open,
        ended: !document.getElementById('Ended').hidden, focus: document.activeElement.id,
        ready: document.documentElement.dataset.ready,
        result: [...document.querySelectorAll('#Label4 .line')].map((l) => l.textContent).join('\\n')};
"""


class Page:
    def __init__(self, rest):
        parser = argparse.ArgumentParser()
        parser.add_argument("--web", required=True)
        parser.add_argument("--heap-limit-mb", type=float, default=64)
        arguments = parser.parse_args(rest)
        self.web = arguments.web
        self.heap_limit = arguments.heap_limit_mb * 2**20
        self.driver = None
        self.heap = []

    # ---- the run
    def start(self):
        # A page that hangs fails the run instead of holding it for ever.
        RemoteConnection.set_timeout(60)
        # Keys such as End scroll the page; smoothly, the scroll would still
        # be moving when the next click reads where to press.
        self.driver = start_browser(arguments=["--disable-smooth-scrolling"])
        self.driver.set_script_timeout(30)
        self.driver.get(page_url(self.web))
        wait_ready(self.driver)
        self.heap = []

    def stop(self):
        if self.driver is not None:
            self.driver.quit()
            self.driver = None

    def js(self, script, *arguments):
        try:
            return self.driver.execute_script(script, *arguments)
        except WebDriverException as error:
            raise soak.Failure(f"the page does not answer: {error.msg}") from error

    def snapshot(self):
        return self.js(SNAPSHOT)

    def result_text(self):
        return self.snapshot()["result"]

    def box_open(self):
        return self.snapshot()["open"]

    def settle(self):
        # Every input command returns once the page has handled it; one more
        # round trip after any task it queued.
        self.js("return new Promise((done) => setTimeout(() => done(0), 0));")

    # ---- the actions
    def chain(self):
        return ActionChains(self.driver)

    def press(self, name):
        if name.startswith("ctrl+"):
            self.chain().key_down(Keys.CONTROL).send_keys(name[5:]).key_up(Keys.CONTROL).perform()
        elif name.startswith("shift+"):
            self.chain().key_down(Keys.SHIFT).send_keys(KEY_NAMES[name[6:]]).key_up(Keys.SHIFT).perform()
        else:
            self.chain().send_keys(KEY_NAMES[name]).perform()

    def click_at(self, element_id, fx, fy, double=False):
        """A click at (fx, fy) of the element's part inside the viewport."""
        left, top, right, bottom = self.js("""
          const r = document.getElementById(arguments[0]).getBoundingClientRect();
          return [Math.max(r.left, 0), Math.max(r.top, 0),
                  Math.min(r.right, window.innerWidth), Math.min(r.bottom, window.innerHeight)];""", element_id)
        if right - left < 2 or bottom - top < 2:
            return  # scrolled out of sight: nothing to click
        x = int(left + 1 + fx * (right - left - 2))
        y = int(top + 1 + fy * (bottom - top - 2))
        builder = ActionBuilder(self.driver, duration=0)  # the pointer jumps, with no 250 ms glide
        builder.pointer_action.move_to_location(x, y)
        builder.pointer_action.click()
        if double:
            builder.pointer_action.click()
        builder.perform()

    def set_box(self, number, text):
        self.click_at(f"Edit{number}", 0.5, 0.5)
        self.press("ctrl+a")
        self.driver.execute_cdp_cmd("Input.insertText", {"text": text})

    def act(self, action):
        try:
            self.do(action)
        except WebDriverException as error:
            raise soak.Failure(f"{action['kind']}: {error.msg}") from error

    def do(self, action):
        state = self.snapshot()
        if state["ended"]:  # finished: start again first, as a user would
            self.driver.find_element(By.ID, "Restart").click()
            wait_ready(self.driver)
        kind = action["kind"]
        if kind == "key":
            self.press(action["key"])
        elif kind == "type":
            self.chain().send_keys(action["text"]).perform()
        elif kind == "click":
            self.click_at("Window", action["x"], action["y"])
        elif kind == "click-box":
            self.click_at("ErrorBox" if state["open"] else "Window", action["x"], action["y"])
        elif kind == "double-click-calculate":
            self.click_at("Button1", 0.5, 0.5, double=True)
        elif kind == "long-paste":
            if not state["open"]:
                self.set_box(action["box"], action["digit"] * action["length"])
        elif kind == "resize":
            # The viewport, as a resized browser window gives it.
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": action["width"], "height": action["height"], "deviceScaleFactor": 1, "mobile": False})
        elif kind == "minimize-restore":
            # The window minimised, its hidden tab frozen as the browser
            # freezes background tabs, then woken and shown again. (A visible
            # page frozen and woken makes every later input event wait about
            # 5 s for a frame: a state a browser never puts a page in.)
            window = self.driver.execute_cdp_cmd("Browser.getWindowForTarget", {})["windowId"]
            self.driver.execute_cdp_cmd("Browser.setWindowBounds",
                                        {"windowId": window, "bounds": {"windowState": "minimized"}})
            self.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "frozen"})
            self.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "active"})
            self.driver.execute_cdp_cmd("Browser.setWindowBounds",
                                        {"windowId": window, "bounds": {"windowState": "normal"}})
        elif kind == "worked-example":
            if state["open"]:
                self.press("Escape")
            # The controls in sight again, as a user would make them.
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": 800, "height": 600, "deviceScaleFactor": 1, "mobile": False})
            self.js("window.scrollTo(0, 0)")
            for number, text in enumerate(soak.WORKED_EXAMPLE, 1):
                self.set_box(number, text)
            self.click_at("Button1", 0.5, 0.5)
        else:
            raise ValueError(kind)

    # ---- the invariants
    def check(self, full):
        state = self.snapshot()
        if state["boxes"] > 1:
            raise soak.Failure(f"{state['boxes']} boxes open")
        if not state["open"]:
            allowed = {"Restart"} if state["ended"] else CONTROLS
            if state["focus"] not in allowed:
                raise soak.Failure(f"no box open and the focus on {state['focus'] or 'no control'!r}")
        if full:
            self.driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
            used = self.driver.execute_cdp_cmd("Runtime.getHeapUsage", {})["usedSize"]
            self.heap.append(used)
            if used > self.heap_limit:
                raise soak.Failure(f"JS heap {used / 2**20:.1f} MB, above {self.heap_limit / 2**20:.0f} MB")

    def check_worked_example(self):
        state = self.snapshot()
        if state["open"] or state["result"] != soak.WORKED_RESULT:
            texts = self.js("return [...document.querySelectorAll('#Form1 input')].map((b) => b.value.slice(0, 20))")
            raise soak.Failure(f"the worked example gave {state['result']!r} (box open: {state['open']}, "
                               f"texts {texts}, ended: {state['ended']}, ready: {state['ready']})")

    def summary(self):
        if not self.heap:
            return "no heap figure"
        mb = [h / 2**20 for h in self.heap]
        return f"JS heap after a collection {mb[0]:.1f} MB first, {max(mb):.1f} MB most, {mb[-1]:.1f} MB last"


if __name__ == "__main__":
    sys.exit(soak.main(Page, __doc__, default_actions=300, default_every=25))
