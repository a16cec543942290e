"""The web edition's page in headless chromium: the window's layout, texts,
keyboard rules, error box, result area and decimal separator.

    /usr/bin/python3 tests/web/page_test.py --web build/web [unittest options]
"""

import argparse
import functools
import http.server
import os
import pathlib
import re
import shutil
import sys
import tempfile
import threading
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from browser import page_url, start_browser, wait_ready
from png import read_png

WEB = None  # the folder under test, from the command line
# The page's own script, which the build puts after the module's.
PAGE_SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "src" / "web" / "page" / "roots.js"

CAPTION = "Расчет корней квадратного уравнения"
NO_ROOTS = "Для данных начальных значений не возможно найти квадратные корни."
AREA_WIDTH, AREA_HEIGHT, LINE_HEIGHT = 249, 137, 24

# Client-area rectangles of the layout: left, top, width, height.
CONTROLS = {
    "Edit1": (128, 48, 129, 32),
    "Edit2": (128, 88, 129, 32),
    "Edit3": (128, 128, 129, 32),
    "Button1": (312, 176, 113, 25),
    "Button2": (312, 216, 113, 25),
    "Label4": (48, 192, 249, 137),
}
# Captions are sized to their text; their top-left corner is fixed.
CAPTIONS = {"Label1": (88, 48, "a=", "Edit1"), "Label2": (88, 88, "b=", "Edit2"), "Label3": (88, 128, "c=", "Edit3")}

# Where the drawn lines of the result area are, relative to the area, and the
# width each one's text takes in the browser.
DRAWN_LINES = """
const area = document.getElementById('Label4');
const origin = area.getBoundingClientRect();
return [...area.querySelectorAll('.line')].map((line) => {
  const range = document.createRange();
  range.selectNodeContents(line);
  const ink = range.getBoundingClientRect();
  const box = line.getBoundingClientRect();
  return {text: line.textContent, top: box.top - origin.top, left: box.left - origin.left, width: ink.width};
});
"""
# The width of a text in the result area's font, measured in the DOM.
TEXT_WIDTH = """
const probe = document.createElement('span');
probe.style.whiteSpace = 'pre';
probe.textContent = arguments[0];
document.getElementById('Label4').append(probe);
const width = probe.getBoundingClientRect().width;
probe.remove();
return width;
"""


# The result area's layout cases that every edition of the window runs.
CASES_FILE = pathlib.Path(__file__).resolve().parents[1] / "form" / "result_area_cases.txt"
# The made-up font of the "fake" cases.
FAKE_MEASURE = """
return {
  width: (text) => { let w = 0; for (let i = 0; i < text.length; ++i) w += text[i] === 'i' ? 4 : 10; return w; },
  tabStop: 80, lineHeight: 24,
};
"""


def unescape(field):
    return re.sub(r"\\(.)", lambda m: {"r": "\r", "n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), field)


def result_area_cases():
    """(line number, measure, width, height, text, lines) for each case."""
    cases = []
    for number, line in enumerate(CASES_FILE.read_text(encoding="utf-8").split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        measure, width, height, text, lines = line.split("\t")
        shown = [unescape(part) for part in lines.split("|")] if lines else []
        cases.append((number, measure, int(width), int(height), unescape(text), shown))
    return cases


def paragraphs_of(text):
    """The text's lines, at CR, LF or CR LF; a break at the end starts none."""
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    return lines[:-1] if text.endswith(("\r", "\n")) else lines


def regroup(drawn, paragraphs):
    """Drawn lines joined back into paragraphs, taking for each paragraph as
    many lines as its words fill."""
    grouped, at = [], 0
    for paragraph in paragraphs:
        joined = drawn[at] if at < len(drawn) else None
        at += 1
        while joined is not None and joined != paragraph and at < len(drawn) and len(joined) < len(paragraph):
            joined += " " + drawn[at]
            at += 1
        grouped.append(joined)
    return grouped + drawn[at:]


class PageCase(unittest.TestCase):
    language = "en-US"

    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser(cls.language)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def setUp(self):
        self.driver.get(page_url(WEB))
        wait_ready(self.driver)

    # ---- helpers acting like a user
    def element(self, control):
        return self.driver.find_element(By.ID, control)

    def js(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def focused(self):
        return self.js("return document.activeElement.id")

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def chord(self, modifier, key):
        ActionChains(self.driver).key_down(modifier).send_keys(key).key_up(modifier).perform()

    def set_texts(self, a, b, c):
        for control, text in zip(("Edit1", "Edit2", "Edit3"), (a, b, c)):
            box = self.element(control)
            box.click()
            self.chord(Keys.CONTROL, "a")
            box.send_keys(Keys.DELETE)
            if text:
                box.send_keys(text)
            self.assertEqual(box.get_property("value"), text)

    def result_lines(self):
        return [line["text"] for line in self.js(DRAWN_LINES)]

    def assert_shows(self, paragraphs):
        """The result area shows these lines, each wrapped at spaces as the
        font needs: its drawn lines, joined again, are the paragraphs."""
        self.assertEqual(regroup(self.result_lines(), paragraphs), paragraphs)

    def calculate(self, a, b, c):
        self.set_texts(a, b, c)
        self.element("Button1").click()
        self.wait_for(lambda: self.js("return document.getElementById('ErrorBox').open") or self.result_lines())

    def wait_for(self, condition, timeout=10):
        from selenium.webdriver.support.ui import WebDriverWait

        WebDriverWait(self.driver, timeout).until(lambda _: condition())

    def error_box(self):
        return self.js("""
          const box = document.getElementById('ErrorBox');
          return {open: box.open, modal: box.matches(':modal'),
                  title: document.getElementById('ErrorBoxTitle').textContent,
                  text: document.getElementById('ErrorBoxText').textContent,
                  buttons: [...box.querySelectorAll('button')].map((b) => b.textContent)};""")

    def check_wrapped(self, text, lines):
        """Each drawn line at its place; wider than the area only when it is
        one word; no line could have taken the next one's first word."""
        for index, line in enumerate(lines):
            self.assertEqual(line["top"], index * LINE_HEIGHT, line)
            self.assertEqual(line["left"], 0, line)
            if " " in line["text"].strip(" "):
                self.assertLessEqual(line["width"], AREA_WIDTH, line)
        texts = [line["text"] for line in lines]
        at = 0
        for paragraph in paragraphs_of(text):
            first = at
            joined = texts[at]
            at += 1
            while joined != paragraph and at < len(texts):
                joined += " " + texts[at]
                at += 1
            self.assertEqual(joined, paragraph)
            for line, following in zip(texts[first:at], texts[first + 1:at]):
                candidate = line + " " + following.split(" ")[0]
                self.assertGreater(self.js(TEXT_WIDTH, candidate), AREA_WIDTH, (line, following))

    def rect(self, control):
        """A control's rectangle relative to the window's client area."""
        return self.js("""
          const client = document.getElementById('Form1').getBoundingClientRect();
          const r = document.getElementById(arguments[0]).getBoundingClientRect();
          return [r.left - client.left, r.top - client.top, r.width, r.height];""", control)


class InitialState(PageCase):
    def test_title_controls_texts_and_focus(self):
        self.assertEqual(self.driver.title, CAPTION)
        self.assertEqual(self.js("return location.protocol"), "file:")
        window = self.js("const r = document.getElementById('Window').getBoundingClientRect(); return [r.width, r.height]")
        self.assertEqual(window, [502, 379])
        for control, expected in CONTROLS.items():
            with self.subTest(control=control):
                self.assertEqual(self.rect(control), list(expected))
        for control, (left, top, text, box) in CAPTIONS.items():
            with self.subTest(control=control):
                self.assertEqual(self.rect(control)[:2], [left, top])
                self.assertEqual(self.rect(control)[3], LINE_HEIGHT)
                self.assertEqual(self.element(control).text, text)
                # Screen readers name each box by its caption.
                self.assertEqual(self.element(box).accessible_name, text)
        self.assertEqual([self.element(c).get_property("value") for c in ("Edit1", "Edit2", "Edit3")], ["1", "10", "3"])
        self.assertEqual(self.element("Button1").text, "Рассчитать")
        self.assertEqual(self.element("Button2").text, "Завершить")
        self.assertEqual(self.js("return document.getElementById('Label4').textContent"), "")
        # The area's lines are not a live region; the announcement is, empty.
        self.assertIsNone(self.element("Label4").get_attribute("aria-live"))
        self.assertEqual(self.element("ResultAnnouncement").get_attribute("aria-live"), "polite")
        self.assertEqual(self.js("return document.getElementById('ResultAnnouncement').textContent"), "")
        self.assertEqual(self.focused(), "Edit1")
        self.assertEqual(self.js("const e = document.activeElement; return [e.selectionStart, e.selectionEnd]"), [0, 1])

    def test_no_two_controls_overlap(self):
        rects = {control: self.rect(control) for control in list(CONTROLS) + list(CAPTIONS)}
        names = sorted(rects)
        for i, first in enumerate(names):
            for second in names[i + 1:]:
                a, b = rects[first], rects[second]
                apart = a[0] + a[2] <= b[0] or b[0] + b[2] <= a[0] or a[1] + a[3] <= b[1] or b[1] + b[3] <= a[1]
                self.assertTrue(apart, f"{first} {a} overlaps {second} {b}")

    def test_typing_replaces_the_selected_text(self):
        self.keys("7")
        self.assertEqual(self.element("Edit1").get_property("value"), "7")


class Calculation(PageCase):
    def test_results_line_by_line(self):
        cases = [
            (("1", "10", "3"), ["Дискриминант равен 88", "x1= -0.3096", "x2= -9.69041575982343"]),
            (("-1", "-10", "-3"), ["Дискриминант равен 88", "x1= -9.6904", "x2= -0.30958424017657"]),
            (("1", "2", "1"), ["Дискриминант равен 0", "x1= -1", "x2= -1"]),
            (("1", "-0.00025", "0"), ["Дискриминант равен 6.25E-8", "x1= 0.0002", "x2= 5.42630481834786E-21"]),
            (("1e-200", "0", "1e-200"), ["Дискриминант равен 0", "x1= 0", "x2= 0"]),
        ]
        for texts, lines in cases:
            with self.subTest(texts=texts):
                self.calculate(*texts)
                self.assert_shows(lines)

    def test_no_roots_message_wraps_at_spaces(self):
        self.calculate("1", "1", "1")
        self.assertGreater(len(self.result_lines()), 1)
        self.assert_shows([NO_ROOTS])
        self.check_wrapped(NO_ROOTS, self.js(DRAWN_LINES))

    def test_same_calculation_twice_leaves_the_area_as_it_is(self):
        self.calculate("1", "10", "3")
        first_line = self.js("return document.querySelector('#Label4 .line')")
        self.element("Button1").click()
        self.assertTrue(self.js("return arguments[0].isConnected", first_line))

    def test_click_before_the_module_is_ready_waits_for_it(self):
        # Starting again loads a new module; a click in the same moment finds
        # it not yet there, and the calculation runs once it is.
        self.calculate("1", "2", "1")
        self.element("Button2").click()
        ready_at_click = self.js("""
          document.getElementById('Restart').click();
          const ready = document.documentElement.dataset.ready;
          document.getElementById('Button1').click();
          return ready;""")
        self.assertEqual(ready_at_click, "false")
        self.wait_for(lambda: self.result_lines())
        self.assert_shows(["Дискриминант равен 88", "x1= -0.3096", "x2= -9.69041575982343"])


class ErrorBox(PageCase):
    CASES = [
        # texts, the box's text byte for byte
        (("1", "x", "3"), "'x' is not a valid floating point value."),
        (("1", "", "3"), "'' is not a valid floating point value."),
        (("1", " 1,5 ", "3"), "' 1,5 ' is not a valid floating point value."),
        (("1", "1", "2ж"), "'2ж' is not a valid floating point value."),
        (("0", "5", "3"), "Invalid floating point operation."),
        (("1", "-1e15", "0"), "Invalid floating point operation."),
        (("0", "-5", "3"), "Floating point division by zero."),
        (("1e309", "1", "1"), "Floating point overflow."),
        (("1e200", "0", "1e200"), "Floating point overflow."),
    ]

    def test_each_kind_in_a_modal_box_then_the_focus_comes_back(self):
        for dismiss in ("click", Keys.ENTER, Keys.ESCAPE, Keys.SPACE):
            for texts, text in self.CASES:
                with self.subTest(texts=texts, dismiss=dismiss):
                    self.calculate("1", "10", "3")
                    before = self.result_lines()
                    self.calculate(*texts)
                    box = self.error_box()
                    self.assertEqual(box, {"open": True, "modal": True, "title": "roots", "text": text, "buttons": ["OK"]})
                    self.assertEqual(self.focused(), "ErrorBoxOK")
                    # Nothing of the window takes the focus while the box is open.
                    self.keys(Keys.TAB)
                    self.assertEqual(self.focused(), "ErrorBoxOK")
                    if dismiss == "click":
                        self.element("ErrorBoxOK").click()
                    else:
                        self.keys(dismiss)
                    self.assertFalse(self.error_box()["open"])
                    self.assertEqual(self.focused(), "Button1")
                    self.assertEqual(self.result_lines(), before)
                    # The window is usable again.
                    self.keys(Keys.ENTER)
                    self.assertEqual(self.error_box()["open"], True)
                    self.element("ErrorBoxOK").click()

    def test_a_direction_override_in_a_text_reorders_only_that_text(self):
        # U+202E in a coefficient: isolated, it cannot turn the rest of the
        # message around; the box's text is the message as it is.
        text = "\u202e1.5"
        self.calculate(text, "1", "1")
        self.assertEqual(self.error_box()["text"], f"'{text}' is not a valid floating point value.")
        self.assertEqual(self.js("return document.querySelector('#ErrorBoxText bdi').textContent"), text)
        left = self.js("""
          const box = document.getElementById('ErrorBoxText');
          const x = (word) => {
            for (const node of box.childNodes) {
              const at = node.nodeType === Node.TEXT_NODE ? node.data.indexOf(word) : -1;
              if (at < 0) continue;
              const range = document.createRange();
              range.setStart(node, at);
              range.setEnd(node, at + word.length);
              return range.getBoundingClientRect().left;
            }
            return null;
          };
          return [x('is not'), x('value')];""")
        self.assertIsNotNone(left[0])
        self.assertLess(left[0], left[1], "the words after the text read left to right")
        self.element("ErrorBoxOK").click()

    def test_the_isolated_part_is_exactly_the_quoted_text(self):
        # Texts whose UTF-8 and UTF-16 lengths differ, and ones that look like
        # the message's own quote and tail.
        tail = "' is not a valid floating point value"
        for text in ("ж\u202e", "x\U0001F600y", "'", f"1{tail}", f"\u202e{tail}."):
            with self.subTest(text=text):
                self.setUp()
                self.calculate(text, "1", "1")
                parts = self.js("""
                  return [...document.getElementById('ErrorBoxText').childNodes].map(
                    (node) => [node.nodeName, node.textContent]);""")
                self.assertEqual(parts, [["#text", "'"], ["BDI", text], ["#text", tail + "."]])

    def test_enter_and_space_answer_the_box_after_a_click_on_its_text(self):
        for key in (Keys.ENTER, Keys.SPACE):
            with self.subTest(key=key):
                self.setUp()  # a fresh page, whatever the last key left
                self.calculate("1", "x", "3")
                ActionChains(self.driver).move_to_element(self.element("ErrorBoxText")).click().perform()
                self.assertEqual(self.focused(), "ErrorBox")  # the focus left OK
                self.keys(key)
                self.assertFalse(self.error_box()["open"])
                self.assertEqual(self.focused(), "Button1")
                # The key went no further: Button1 did not calculate again.
                self.keys(Keys.SHIFT)
                self.assertFalse(self.error_box()["open"])

    def test_the_window_does_not_respond_while_the_box_is_open(self):
        self.calculate("0", "5", "3")
        # A real click on the finish button and on a box, and typing: nothing reaches the window.
        ActionChains(self.driver).move_to_element(self.element("Button2")).click().perform()
        ActionChains(self.driver).move_to_element(self.element("Edit1")).click().send_keys("7").perform()
        self.assertTrue(self.error_box()["open"])
        self.assertTrue(self.element("Window").is_displayed())
        self.assertEqual(self.element("Edit1").get_property("value"), "0")
        self.element("ErrorBoxOK").click()
        self.assertTrue(self.element("Window").is_displayed())

    def test_a_long_message_can_be_read_whole(self):
        long_text = "9" * 3000 + "ж"
        self.calculate("1", long_text, "3")
        box = self.error_box()
        self.assertEqual(box["text"], f"'{long_text}' is not a valid floating point value.")
        geometry = self.js("""
          const text = document.getElementById('ErrorBoxText');
          const box = document.getElementById('ErrorBox').getBoundingClientRect();
          return {boxRight: box.right, viewport: innerWidth, scrollWidth: text.scrollWidth, clientWidth: text.clientWidth,
                  scrollHeight: text.scrollHeight, clientHeight: text.clientHeight,
                  overflowY: getComputedStyle(text).overflowY};""")
        # Wrapped inside the box, which stays on the screen; what does not fit scrolls.
        self.assertLessEqual(geometry["boxRight"], geometry["viewport"])
        self.assertLessEqual(geometry["scrollWidth"], geometry["clientWidth"])
        self.assertGreater(geometry["scrollHeight"], geometry["clientHeight"])
        self.assertEqual(geometry["overflowY"], "auto")

    def test_words_wrap_at_spaces_and_only_a_word_too_long_for_a_line_anywhere(self):
        long_word = "7" * 3000
        text = " ".join(["abcdefghij"] * 300) + " " + long_word + " ж"
        self.calculate(text, "1", "1")
        self.assertEqual(self.error_box()["text"], f"'{text}' is not a valid floating point value.")
        # How many lines each word of the box's text is drawn on.
        lines = self.js("""
          const box = document.getElementById('ErrorBoxText');
          const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
          const counts = {};
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            for (const match of node.data.matchAll(/[^ ]+/g)) {
              const range = document.createRange();
              range.setStart(node, match.index);
              range.setEnd(node, match.index + match[0].length);
              const tops = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
              const word = match[0].length > 20 ? 'long' : 'short';
              counts[word] = Math.max(counts[word] || 0, tops.size);
            }
          }
          return [counts, box.scrollWidth <= box.clientWidth];""")
        self.assertEqual(lines[0]["short"], 1, "no short word is broken")
        self.assertGreater(lines[0]["long"], 10, "the long word wraps inside the box")
        self.assertTrue(lines[1], "nothing wider than the box")
        self.element("ErrorBoxOK").click()


class LargeTexts(PageCase):
    TOO_LARGE = "The texts are too large to calculate."

    def room(self):
        return self.js("return window.rootsPage.calculator().then((c) => c.inputRoom)")

    def test_texts_beyond_the_module_memory_end_in_the_box_and_the_page_goes_on(self):
        for size in (200_000_000, 500_000_000):
            with self.subTest(size=size):
                self.js("rootsPage.calculate('1', '9'.repeat(arguments[0]), '3')", size)
                self.assertEqual(self.error_box(), {"open": True, "modal": True, "title": "roots",
                                                    "text": self.TOO_LARGE, "buttons": ["OK"]})
                self.element("ErrorBoxOK").click()
                self.calculate("1", "10", "3")
                self.assertEqual(self.result_lines(), ["Дискриминант равен 88", "x1= -0.3096", "x2= -9.69041575982343"])

    def test_the_input_buffer_shrinks_after_a_large_text(self):
        self.js("rootsPage.calculate('1', '9'.repeat(10_000_000) + 'ж', '3')")
        self.assertTrue(self.error_box()["open"])
        self.assertGreaterEqual(self.room(), 30_000_000)
        self.element("ErrorBoxOK").click()
        self.calculate("1", "10", "3")
        self.assertLessEqual(self.room(), 64 * 1024)
        # The large text works again after it.
        self.js("rootsPage.calculate('1', '9'.repeat(10_000_000) + 'ж', '3')")
        self.assertTrue(self.error_box()["text"].endswith("ж' is not a valid floating point value."))
        self.element("ErrorBoxOK").click()


class ModuleTexts(PageCase):
    """The module hands its texts to the page as UTF-16: the strings must be
    the ones the browser's own UTF-8 decoder makes of the same bytes."""

    # Bytes written straight into the module's input buffer, ending in "!" so
    # that the error display adds no full stop; the expected text is what
    # TextDecoder gives.
    BYTES = [
        ("ascii, all lengths around the blocks of four", [b"abcdefghijklmnopq"[:n] for n in range(18)]),
        ("two, three and four bytes", [b"\xd0\x96", b"a\xe2\x82\xacb", b"\xf0\x9f\x98\x80", b"\xf4\x8f\xbf\xbf"]),
        ("cut short", [b"\xd0", b"\xe2\x82", b"\xf0\x9f\x98", b"\xf0\x9f\x98abcd", b"ab\xe2"]),
        ("never a character", [b"\xc0\x80", b"\xc1\xbf", b"\xe0\x80\x80", b"\xed\xa0\x80",
                                b"\xf0\x80\x80\x80", b"\xf4\x90\x80\x80", b"\xf5\x80", b"\xff", b"\x80\x80"]),
        ("mixed", [b"\xd0\x96\x80\xe2\x82\xac\xe2abcd\xf0\x9f\x98\x80\xd0", bytes(range(0x70, 0x100))]),
    ]
    DECODE = """
      const [lists] = arguments;
      const done = arguments[arguments.length - 1];
      rootsPage.calculator().then((calculator) => {
        const module = calculator.module;
        done(lists.map((list) => list.map((bytes) => {
          const all = Uint8Array.from([...bytes, 0x21]);
          module.HEAPU8.set(all, module._roots_input_buffer(all.length));
          return [calculator.textOf(module._roots_error_display_text(all.length)), new TextDecoder().decode(all)];
        })));
      });"""

    def test_any_bytes_decode_as_the_browser_decodes_them(self):
        results = self.driver.execute_async_script(self.DECODE, [[list(b) for b in case] for _, case in self.BYTES])
        for (why, case), got in zip(self.BYTES, results):
            for bytes_, (module, browser) in zip(case, got):
                self.assertEqual(module, browser, f"{why}: {bytes_!r}")

    def test_texts_beyond_ascii_through_a_calculation(self):
        # Lone surrogates become U+FFFD on the way in, as the encoder makes them.
        got = self.driver.execute_async_script(r"""
          const done = arguments[arguments.length - 1];
          rootsPage.calculator().then((calculator) => done(
            ['1\u{1F600}', '\u20AC', '\uD800x', 'x\uDC00', 'ж'.repeat(300)].map((text) => calculator.solve(text, '1', '1', '.').text)));""")
        expected = ["1\U0001F600", "\u20ac", "\ufffdx", "x\ufffd", "ж" * 300]
        self.assertEqual(got, [f"'{text}' is not a valid floating point value" for text in expected])


class Keyboard(PageCase):
    def test_tab_order_round_the_window_and_back(self):
        self.set_texts("1.25", "-7", "300")
        self.element("Edit1").click()
        forward = []
        for _ in range(5):
            self.keys(Keys.TAB)
            forward.append(self.focused())
        self.assertEqual(forward, ["Edit2", "Edit3", "Button1", "Button2", "Edit1"])
        backward = []
        for _ in range(5):
            self.chord(Keys.SHIFT, Keys.TAB)
            backward.append(self.focused())
        self.assertEqual(backward, ["Button2", "Button1", "Edit3", "Edit2", "Edit1"])

    def test_auto_select_on_every_focus_but_a_click(self):
        self.set_texts("1.25", "-7", "300")
        self.element("Button1").click()
        for keys, control, text in (((Keys.TAB, Keys.TAB), "Edit1", "1.25"), ((Keys.TAB,), "Edit2", "-7"),
                                    ((Keys.TAB,), "Edit3", "300"), ("back", "Edit2", "-7")):
            if keys == "back":
                self.chord(Keys.SHIFT, Keys.TAB)
            else:
                self.keys(*keys)
            self.assertEqual(self.focused(), control)
            selection = self.js("const e = document.activeElement; return [e.selectionStart, e.selectionEnd]")
            self.assertEqual(selection, [0, len(text)], control)
        # A click puts the caret where it lands, selecting nothing.
        self.element("Edit1").click()
        selection = self.js("const e = document.activeElement; return [e.selectionStart, e.selectionEnd]")
        self.assertEqual(selection[0], selection[1])

    def test_enter_and_space_click_the_focused_button(self):
        self.element("Edit3").click()
        self.keys(Keys.TAB)
        self.assertEqual(self.focused(), "Button1")
        self.keys(Keys.ENTER)
        self.wait_for(lambda: self.result_lines())
        self.assertEqual(self.result_lines()[0], "Дискриминант равен 88")
        # Space clicks as well: new coefficients, a new result.
        self.set_texts("1", "2", "1")
        self.element("Edit3").click()
        self.keys(Keys.TAB, Keys.SPACE)
        self.wait_for(lambda: self.result_lines()[0] == "Дискриминант равен 0")
        # Enter with Shift or Ctrl, Enter in a box and Esc click nothing.
        self.set_texts("1", "1", "1")
        self.element("Edit3").click()
        self.keys(Keys.ENTER, Keys.ESCAPE, Keys.TAB)
        self.chord(Keys.SHIFT, Keys.ENTER)
        self.chord(Keys.CONTROL, Keys.ENTER)
        self.chord(Keys.ALT, Keys.ENTER)
        self.assertEqual(self.result_lines()[0], "Дискриминант равен 0")
        # Enter on the finish button ends the program.
        self.keys(Keys.TAB, Keys.ENTER)
        self.assertTrue(self.js("return document.getElementById('Window').hidden"))


class FocusRules(PageCase):
    def selection(self):
        return self.js("const e = document.activeElement; return [e.selectionStart, e.selectionEnd]")

    def test_captions_result_area_empty_face_and_title_bar_take_no_focus(self):
        self.keys(Keys.TAB)
        self.assertEqual(self.focused(), "Edit2")
        face = self.element("Form1")
        for target in ("Label1", "Label2", "Label3", "Label4", "face", "title bar"):
            with self.subTest(target=target):
                if target == "title bar":
                    self.driver.find_element(By.CSS_SELECTOR, "#Window > .title-bar").click()
                elif target == "face":
                    # Near the client area's top-left corner, where no control is.
                    size = face.size
                    ActionChains(self.driver).move_to_element_with_offset(
                        face, 20 - size["width"] // 2, 20 - size["height"] // 2).click().perform()
                else:
                    self.element(target).click()
                self.assertEqual(self.focused(), "Edit2")
                self.assertEqual(self.selection(), [0, 2])
        # Tab goes on from where the focus stayed.
        self.keys(Keys.TAB)
        self.assertEqual(self.focused(), "Edit3")

    def test_auto_select_after_a_press_dragged_out_of_the_box(self):
        ActionChains(self.driver).click_and_hold(self.element("Edit2")).move_by_offset(0, 150).release().perform()
        self.assertEqual(self.focused(), "Edit2")
        self.keys(Keys.TAB)
        self.chord(Keys.SHIFT, Keys.TAB)
        self.assertEqual(self.focused(), "Edit2")
        self.assertEqual(self.selection(), [0, 2])

    def test_the_result_area_is_named(self):
        self.assertEqual(self.element("Label4").accessible_name, "Результат")

    def test_a_new_result_is_announced_whole_and_an_error_leaves_nothing_to_announce(self):
        announced = "return document.getElementById('ResultAnnouncement').textContent"
        self.calculate("1", "10", "3")
        self.assertEqual(paragraphs_of(self.js(announced)), ["Дискриминант равен 88", "x1= -0.3096", "x2= -9.69041575982343"])
        self.calculate("1", "1", "1")
        self.assertEqual(self.js(announced), NO_ROOTS)
        # Hidden from sight: nothing of it is drawn.
        self.assertEqual(self.js("const r = document.getElementById('ResultAnnouncement').getBoundingClientRect();"
                                 "return [r.width, r.height]"), [1, 1])
        self.assertEqual(self.js("return getComputedStyle(document.getElementById('ResultAnnouncement')).clipPath"),
                         "inset(50%)")
        # A modal box makes the page inert; when it closes, a live region
        # still holding a text would be read again.
        self.calculate("1", "a", "1")
        self.assertTrue(self.error_box()["open"])
        self.assertEqual(self.js(announced), "")

    def test_english_texts_are_marked_english(self):
        self.assertEqual(self.js("return document.documentElement.lang"), "ru")
        for control in ("ErrorBoxTitle", "ErrorBoxText", "ErrorBoxOK"):
            with self.subTest(control=control):
                self.assertEqual(self.js("return document.getElementById(arguments[0]).closest('[lang]').lang", control), "en")


class Finish(PageCase):
    def test_finish_ends_and_start_again_is_a_fresh_run(self):
        self.calculate("1", "2", "1")
        self.element("Button2").click()
        self.assertFalse(self.element("Window").is_displayed())
        self.assertTrue(self.element("Ended").is_displayed())
        self.assertIn("завершена", self.element("Ended").text)
        self.assertEqual(self.focused(), "Restart")
        self.keys(Keys.ENTER)
        self.assertTrue(self.element("Window").is_displayed())
        self.assertFalse(self.element("Ended").is_displayed())
        self.assertEqual([self.element(c).get_property("value") for c in ("Edit1", "Edit2", "Edit3")], ["1", "10", "3"])
        self.assertEqual(self.result_lines(), [])
        self.assertEqual(self.focused(), "Edit1")
        self.element("Button1").click()
        self.wait_for(lambda: self.result_lines())
        self.assertEqual(self.result_lines()[0], "Дискриминант равен 88")


class ResultArea(PageCase):
    def show(self, text):
        self.js("rootsPage.setResultCaption(arguments[0])", text)
        return self.js(DRAWN_LINES)

    def width(self, text):
        return self.js(TEXT_WIDTH, text)

    def test_line_breaks_and_word_wrap(self):
        cases = [
            # text, the lines it must be cut into (None: only the wrap rules)
            ("x1= 1\rx2= 2", ["x1= 1", "x2= 2"]),
            ("a\nb\r\nc\r\rd", ["a", "b", "c", "", "d"]),
            ("Дискриминант равен 1.79769313486232E308", None),
            (NO_ROOTS, None),
            ("&File && on", ["File & on"]),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                lines = self.show(text)
                self.check_wrapped(text.replace("&&", "\0").replace("&", "").replace("\0", "&"), lines)
                if expected is not None:
                    self.assertEqual([line["text"] for line in lines], expected)
                else:
                    self.assertGreater(len(lines), 1)
                    self.assertEqual(" ".join(line["text"] for line in lines), text)
        self.assertEqual(self.js("return document.querySelectorAll('#Label4 u').length"), 1)

    def test_the_number_moves_down_when_it_does_not_fit_beside_its_label(self):
        self.calculate("4e153", "0", "-7.7160493132e153")
        lines = self.result_lines()
        self.assertEqual(len(lines), 4, lines)
        self.assertEqual(lines[0], "Дискриминант равен")
        self.assertTrue(lines[1].endswith("E308"), lines)
        self.assertTrue(lines[2].startswith("x1= "), lines)
        self.check_wrapped("\r".join([lines[0] + " " + lines[1]] + lines[2:]), self.js(DRAWN_LINES))

    def ink_columns_and_rows(self):
        """The result area's pixels from a screenshot of the client area,
        with a margin around it: which columns and rows hold ink."""
        image = read_png(self.element("Form1").screenshot_as_png)
        left, top, width, height = CONTROLS["Label4"]
        background = image.pixel(left + width + 8, top + height + 8)
        ink_columns, ink_rows = set(), set()
        for y in range(top - 4, top + height + 8):
            for x in range(left - 4, left + width + 8):
                if image.pixel(x, y) != background:
                    ink_columns.add(x - left)
                    ink_rows.add(y - top)
        return ink_columns, ink_rows

    def test_a_word_wider_than_the_area_is_cut_at_its_edge(self):
        word = "W" * 40
        lines = self.show("x " + word + " y")
        self.assertEqual([line["text"] for line in lines], ["x", word, "y"])
        self.assertGreater(lines[1]["width"], AREA_WIDTH)
        columns, rows = self.ink_columns_and_rows()
        self.assertIn(AREA_WIDTH - 1, columns)  # drawn up to the edge
        self.assertFalse({c for c in columns if c >= AREA_WIDTH or c < 0}, "ink outside the area")

    def test_shared_layout_cases(self):
        """The cases every edition runs: the lines the area shows, each one
        line height below the last, in the made-up font and in the page's."""
        for number, measure, width, height, text, expected in result_area_cases():
            with self.subTest(case=f"result_area_cases.txt:{number}"):
                self.js("""
                  const area = document.getElementById('Label4');
                  area.style.width = arguments[0] + 'px';
                  area.style.height = arguments[1] + 'px';
                  rootsPage.setMeasure(arguments[2] ? (new Function(arguments[2]))() : null);
                  rootsPage.setResultCaption('');""", width, height, FAKE_MEASURE if measure == "fake" else None)
                lines = self.show(text)
                # A line's text is its runs': the tabs between them are gaps.
                self.assertEqual([line["text"] for line in lines], [line.replace("\t", "") for line in expected])
                self.assertEqual([line["top"] for line in lines], [i * LINE_HEIGHT for i in range(len(expected))])
        self.js("rootsPage.setMeasure(null)")

    def test_nothing_is_drawn_below_the_area(self):
        lines = self.show("\r".join("WWW" for _ in range(8)))
        # Five whole lines and the sixth, cut by the area's bottom edge.
        self.assertEqual([line["top"] for line in lines], [i * LINE_HEIGHT for i in range(6)])
        columns, rows = self.ink_columns_and_rows()
        # Five whole lines, the top 17 pixels of the sixth, nothing further down.
        self.assertTrue(any(5 * LINE_HEIGHT < r < AREA_HEIGHT for r in rows), "the sixth line's top is missing")
        self.assertFalse({r for r in rows if r >= AREA_HEIGHT or r < 0}, "ink below or above the area")

    def test_a_new_text_erases_the_old_one(self):
        self.show(NO_ROOTS)
        self.show("1")
        columns, rows = self.ink_columns_and_rows()
        self.assertLess(max(rows), LINE_HEIGHT)


class Separator(PageCase):
    def test_the_decimal_sign_of_the_language_under_the_one_byte_rule(self):
        cases = [("en-US", "."), ("de-DE", ","), ("fr-FR", ","), ("ru-RU", ","), ("ja-JP", "."),
                 ("ar-EG", "."),  # "٫": two bytes
                 ("not a language", ".")]
        for language, separator in cases:
            with self.subTest(language=language):
                self.assertEqual(self.js("return rootsPage.decimalSeparatorFor(arguments[0])", language), separator)

    def test_language_change_refreshes_the_separator(self):
        self.assertEqual(self.js("return rootsPage.separator()"), ".")
        self.calculate("1", "1.5", "0.5")
        self.assert_shows(["Дискриминант равен 0.25", "x1= -0.5", "x2= -1"])
        self.js("""Object.defineProperty(navigator, 'language', {get: () => 'de-DE', configurable: true});
                   window.dispatchEvent(new Event('languagechange'));""")
        self.assertEqual(self.js("return rootsPage.separator()"), ",")
        # The texts in the boxes stay; "1.5" no longer converts, "1,5" does.
        self.element("Button1").click()
        self.wait_for(lambda: self.error_box()["open"])
        self.assertEqual(self.error_box()["text"], "'1.5' is not a valid floating point value.")
        self.element("ErrorBoxOK").click()
        self.calculate("1", "1,5", "0,5")
        self.assert_shows(["Дискриминант равен 0,25", "x1= -0,5", "x2= -1"])


class GermanBrowser(PageCase):
    language = "de-DE"

    def test_comma_from_the_browser_language(self):
        self.assertEqual(self.js("return navigator.language"), "de-DE")
        self.assertEqual(self.js("return rootsPage.separator()"), ",")
        self.calculate("1", "-0,00025", "0")
        self.assert_shows(["Дискриминант равен 6,25E-8", "x1= 0,0002", "x2= 5,42630481834786E-21"])
        self.calculate("1", "1.5", "3")
        self.assertEqual(self.error_box()["text"], "'1.5' is not a valid floating point value.")


POLICY = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data:"


class StaticHost(PageCase):
    """From a static host and from file://, under the page's own
    Content-Security-Policy: it calculates, and the browser reports nothing
    the policy blocked (no eval, no inline script or style, no fetch)."""

    def setUp(self):
        pass

    def check_under_policy(self, url):
        self.driver.get_log("browser")  # what earlier pages left
        self.driver.get(url)
        wait_ready(self.driver)
        policies = self.js("""return [...document.querySelectorAll('meta[http-equiv="Content-Security-Policy"]')]
                              .map((meta) => meta.content)""")
        self.assertEqual(policies, [POLICY])
        self.element("Button1").click()
        self.wait_for(lambda: self.result_lines())
        self.assertEqual(self.result_lines(), ["Дискриминант равен 88", "x1= -0.3096", "x2= -9.69041575982343"])
        self.calculate("0", "5", "3")
        self.assertEqual(self.error_box()["text"], "Invalid floating point operation.")
        self.assertEqual([entry["message"] for entry in self.driver.get_log("browser")], [])

    def test_from_file(self):
        self.check_under_policy(page_url(WEB))

    def test_served_over_http_from_127_0_0_1(self):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        handler = functools.partial(Quiet, directory=WEB)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            self.check_under_policy(f"http://127.0.0.1:{server.server_address[1]}/index.html")
        finally:
            server.shutdown()
            server.server_close()


class BrokenModule(PageCase):
    LOAD_FAILURE = "The calculation could not be started in this browser. Reload the page to try again."

    def setUp(self):
        pass

    def test_a_module_that_fails_to_load_is_reported_in_words_for_users(self):
        # The loader's own texts are for developers: none of them reaches the box.
        developer_text = "Aborted(no WebAssembly). Build with -s ASSERTIONS=1 for more info."
        factories = {
            "rejects": f"function createRootsModule() {{ return Promise.reject(new WebAssembly.RuntimeError('{developer_text}')); }}",
            "throws": f"function createRootsModule() {{ throw new WebAssembly.RuntimeError('{developer_text}'); }}",
            "ready rejects": f"function createRootsModule() {{ return {{ ready: Promise.reject(new Error('{developer_text}')) }}; }}",
        }
        for name, factory in factories.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                for file in ("index.html", "roots.css"):
                    shutil.copy(os.path.join(WEB, file), folder)
                # The page's one script, as the build writes it, with this module.
                with open(os.path.join(folder, "roots.js"), "w") as script:
                    script.write(factory + "\n" + PAGE_SCRIPT.read_text())
                self.driver.get(page_url(folder))
                self.wait_for(lambda: self.error_box()["open"])
                self.assertEqual(self.error_box()["text"], self.LOAD_FAILURE)
                self.assertNotEqual(self.js("return document.documentElement.dataset.ready"), "true")


def main():
    global WEB
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True, help="the web edition's folder")
    arguments, rest = parser.parse_known_args()
    WEB = arguments.web
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
