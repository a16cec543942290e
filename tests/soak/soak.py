"""What the window's and the page's soak tests share: a seeded stream of user
actions, a run that checks the front end's invariants after each action and
logs every action, and the replay and shrinking of a failed run.

A run is a pure function of its seed: the actions are drawn before anything
is done, never from what the front end shows, so the same seed gives the
same actions. Where an action needs the state (a click inside the error box)
it carries its random parts and the front end decides at run time.

    --seed S --actions N      the run; S defaults to one drawn from the clock
    --replay FILE             the actions of a log instead (one JSON per line)
    --shrink                  after a failure, look for a shorter failing run
"""

import argparse
import json
import os
import random
import sys
import time

# The worked example and the result area's text for it.
WORKED_EXAMPLE = ("1", "10", "3")
WORKED_RESULT = "Дискриминант равен 88\nx1= -0.3096\nx2= -9.69041575982343"

# Texts typed into a box, short pieces: digits, both separators, exponents,
# signs, blanks, Cyrillic.
PIECES = ["0", "1", "7", "10", "3", "25", ".", ",", "e", "E5", "-", "+", " ", "1.5", "2,5", "1e309", "ж", "абв", "x"]
KEYS = ["Tab", "shift+Tab", "Return", "space", "Escape", "ctrl+a", "ctrl+c", "ctrl+v", "ctrl+x", "ctrl+z",
        "BackSpace", "Delete", "Left", "Right", "Home", "End"]
# Action kinds and their weights.
KINDS = [("key", 40), ("type", 20), ("click", 15), ("click-box", 6), ("double-click-calculate", 4),
         ("long-paste", 2), ("resize", 3), ("minimize-restore", 3), ("worked-example", 4)]


class Failure(Exception):
    """An invariant that did not hold."""


def draw_actions(seed, count):
    """count actions from seed, each a dict with its kind and its random parts."""
    rng = random.Random(seed)
    kinds = [k for k, _ in KINDS]
    weights = [w for _, w in KINDS]
    actions = []
    for _ in range(count):
        kind = rng.choices(kinds, weights)[0]
        action = {"kind": kind}
        if kind == "key":
            action["key"] = rng.choice(KEYS)
        elif kind == "type":
            action["text"] = "".join(rng.choice(PIECES) for _ in range(rng.randint(1, 3)))
        elif kind in ("click", "click-box"):
            action["x"], action["y"] = round(rng.random(), 3), round(rng.random(), 3)
        elif kind == "long-paste":
            action["box"] = rng.randint(1, 3)
            action["length"] = rng.choice([100_000, 1_000_000])
            action["digit"] = rng.choice("0123456789")
        elif kind == "resize":
            action["width"], action["height"] = rng.randint(200, 900), rng.randint(150, 700)
        actions.append(action)
    return actions


def describe(action):
    return json.dumps(action, ensure_ascii=False, sort_keys=True)


def run(front_end, actions, log, every=1):
    """Starts the front end, does the actions and checks the invariants after
    each (the full check every `every` actions). Returns None, or the index
    of the failed action (-1: at the start) and what failed."""
    try:
        front_end.start()
        front_end.check(full=True)
    except Failure as failure:
        front_end.stop()
        return -1, str(failure)
    try:
        for index, action in enumerate(actions):
            log.write(f"{index} {describe(action)}\n")
            log.flush()
            before = front_end.result_text()
            box_before = front_end.box_open()
            front_end.act(action)
            front_end.settle()
            if not box_before and front_end.box_open() and front_end.result_text() != before:
                raise Failure(f"an error box opened and the result area changed: {before!r} -> {front_end.result_text()!r}")
            front_end.check(full=(index + 1) % every == 0 or index + 1 == len(actions))
            if action["kind"] == "worked-example":
                front_end.check_worked_example()
    except Failure as failure:
        return index, str(failure)
    finally:
        front_end.stop()
    return None


def shrink(front_end, actions, log, budget):
    """A shorter list of actions that still fails: the prefix up to the
    failure, then chunks left out while it still fails (at most budget runs)."""
    current = list(actions)
    chunk = max(1, len(current) // 2)
    runs = 0
    while chunk >= 1 and runs < budget:
        start = 0
        removed_any = False
        while start < len(current) and runs < budget:
            candidate = current[:start] + current[start + chunk:]
            runs += 1
            outcome = run(front_end, candidate, log)
            if outcome is not None:
                current = candidate[: outcome[0] + 1] if outcome[0] >= 0 else candidate
                removed_any = True
            else:
                start += chunk
        if not removed_any:
            chunk //= 2
    return current


def main(front_end_factory, description, default_actions, default_every):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--actions", type=int, default=default_actions)
    parser.add_argument("--every", type=int, default=default_every, help="the full check every so many actions")
    parser.add_argument("--replay", help="a log of actions (JSON per line, optionally after the index)")
    parser.add_argument("--log", default=None, help="where the actions go (default: standard output)")
    parser.add_argument("--shrink", action="store_true")
    parser.add_argument("--shrink-runs", type=int, default=30)
    arguments, rest = parser.parse_known_args()
    front_end = front_end_factory(rest)
    if arguments.log:
        # The soak may be the first test to run in a build, before anything
        # has made the artefacts' folder.
        os.makedirs(os.path.dirname(os.path.abspath(arguments.log)), exist_ok=True)
    log = open(arguments.log, "w", encoding="utf-8") if arguments.log else sys.stdout
    if arguments.replay:
        with open(arguments.replay, encoding="utf-8") as f:
            actions = [json.loads(line[line.index("{"):]) for line in f if "{" in line]
        print(f"[soak] replaying {len(actions)} actions from {arguments.replay}")
    else:
        seed = arguments.seed if arguments.seed is not None else int(time.time() * 1000) % 1_000_000_007
        actions = draw_actions(seed, arguments.actions)
        print(f"[soak] seed {seed}, {len(actions)} actions")
    sys.stdout.flush()
    started = time.monotonic()
    outcome = run(front_end, actions, log, arguments.every)
    seconds = time.monotonic() - started
    if outcome is None:
        print(f"[soak] {len(actions)} actions in {seconds:.0f} s, every invariant held; {front_end.summary()}")
        return 0
    index, what = outcome
    replay = f"--seed {seed} --actions {index + 1}" if not arguments.replay else f"--replay {arguments.replay}"
    print(f"[soak] FAIL at action {index}: {what}")
    print(f"[soak] replay: {replay}")
    if arguments.shrink and index >= 0:
        shrunk = shrink(front_end, actions[: index + 1], open("/dev/null", "w"), arguments.shrink_runs)
        print(f"[soak] shrunk to {len(shrunk)} actions:")
        for i, action in enumerate(shrunk):
            print(f"{i} {describe(action)}")
    return 1
