"""What the screen reader said, read from the file that with-orca's
speech-dispatcher appends each text to (each one ended by 0x1E).

    said = Transcript()                 # $ROOTS_SPOKEN
    said.wait_for("a= text.")           # until an utterance is that one
    said.press("Tab", "b= text.")       # a key, and what it makes Orca say
    said.mark()                         # later reads start after this
    ...
    said.since_mark()                   # ["tab", "b= text.", ...]

Utterances are compared with their whitespace runs made one space and the
spaces at their ends removed ("tab " is "tab"; "x1\\nx2" is "x1 x2").
"""

import os
import subprocess
import sys
import time

SEPARATOR = "\x1e"
# How long a wait for speech may take, in seconds: longer where the program
# runs under an emulator.
WAIT = float(os.environ.get("ROOTS_SPEECH_WAIT", "10"))


def normal(text):
    return " ".join(text.split())


class Checks:
    """check(ok, what) prints ok/FAIL and what; check.exit() ends the test,
    failed if any check did."""

    def __init__(self):
        self.failures = []

    def __call__(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failures.append(what)

    def exit(self):
        sys.exit(1 if self.failures else 0)


def key(name):
    """A key pressed and released on the X display, as from the keyboard."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


class Transcript:
    def __init__(self, path=None):
        self.path = path or os.environ["ROOTS_SPOKEN"]
        self.start = 0
        self.log = []  # everything read, for a failure's report

    def utterances(self):
        with open(self.path, encoding="utf-8", errors="replace") as spoken:
            pieces = spoken.read().split(SEPARATOR)
        # The last piece is what is being written, if anything.
        self.log = [normal(p) for p in pieces[:-1]]
        return self.log

    def mark(self):
        """Later reads and waits look only at what is said from now on."""
        self.start = len(self.utterances())

    def since_mark(self):
        return self.utterances()[self.start:]

    def wait_for(self, wanted, seconds=None):
        """Waits until an utterance since the mark is wanted (a text, or a
        function of the text), and returns all since the mark up to and
        including that one. Fails with what was said if none comes."""
        test = wanted if callable(wanted) else (lambda u: u == normal(wanted))
        seconds = WAIT if seconds is None else seconds
        deadline = time.monotonic() + seconds
        while True:
            said = self.since_mark()
            for i, utterance in enumerate(said):
                if test(utterance):
                    return said[: i + 1]
            if time.monotonic() > deadline:
                raise AssertionError(f"not said within {seconds} s: {wanted!r}; said since the mark: {said}")
            time.sleep(0.05)

    def quiet_for(self, seconds):
        """What is said in the next seconds (for checking that nothing is)."""
        before = len(self.utterances())
        time.sleep(seconds)
        return self.utterances()[before:]

    def press(self, name, answer, seconds=None):
        """Presses a key and, as a user does, waits for what it makes the
        reader say (one key at a time: Qt hands each key to the screen reader
        first and may lose one that comes while it waits); returns what was
        said since the key."""
        self.mark()
        key(name)
        return self.wait_for(answer, seconds)
