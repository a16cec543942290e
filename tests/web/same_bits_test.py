"""The web edition gives the native program's texts: fixed-seed coefficient
lines, with both separators and every outcome, calculated by the module in
headless chromium and by the native roots-cli --batch, compared byte for byte.

    /usr/bin/python3 tests/web/same_bits_test.py --web build/web --cli build/release/src/cli/roots-cli
        [--seed N] [--lines N]
"""

import argparse
import collections
import json
import random
import subprocess
import sys

from browser import page_url, start_browser, wait_ready

# Values that reach the edges: the double range, the 64-bit rounding of the
# first root, a = 0 of either sign, underflow to zero, exact squares.
SPECIAL = [
    "0", "-0", "1", "-1", "2", "5", "-5", "1.5", "0.1", "10", "3", "-0.00025", "1e-400", "1e309", "-1e309",
    "1e4932", "1e200", "-1e200", "1e154", "-1e154", "1.35e154", "1e-300", "1e-295", "1e-290", "1e10", "-1e10",
    "-1e15", "-9e14", "922337203685477.5808", "-922337203685477.5808", "1e-200", "123456789012345678901234567890",
    "398402e-20", "1e", "1E+", "1e-", "0e4999", "1e-4999",
]
# Characters a user may type that the conversion rejects, one byte or more in UTF-8.
STRAY = ["x", "e", "E", "+", "-", " ", ",", ".", "ж", "Ж", "€", "٫", "'", "\"", "\\", "&", "1", "\u00a0", "\x01"]


def number(rng, separator):
    text = ""
    if rng.random() < 0.3:
        text += rng.choice("+-")
    integer = "".join(rng.choice("0123456789") for _ in range(rng.choice([0, 1, 1, 2, 3, 5, 8, 17, 25])))
    fraction = "".join(rng.choice("0123456789") for _ in range(rng.choice([0, 0, 1, 2, 4, 9, 20])))
    if not integer and not fraction:
        integer = rng.choice("0123456789")
    text += integer
    if fraction or rng.random() < 0.1:
        text += separator + fraction
    if rng.random() < 0.35:
        text += rng.choice("eE") + rng.choice(["", "+", "-"]) + str(rng.choice([0, 1, 5, 17, 150, 300, 308, 309, 400]))
    return text


def coefficient(rng, separator):
    other = "," if separator == "." else "."
    roll = rng.random()
    if roll < 0.55:
        text = number(rng, separator)
    elif roll < 0.75:
        text = rng.choice(SPECIAL).replace(".", separator)
    elif roll < 0.82:
        text = number(rng, other)  # the other separator: rejected unless it has none
    else:
        text = "".join(rng.choice(STRAY) for _ in range(rng.randrange(0, 6)))
    if rng.random() < 0.1:
        text = " " * rng.randrange(1, 3) + text + " " * rng.randrange(0, 3)
    return text


def lines_for(seed, count, separator):
    rng = random.Random(f"{seed}:{separator}")
    lines = []
    for _ in range(count):
        a, b, c = (coefficient(rng, separator) for _ in range(3))
        if rng.random() < 0.1:
            a = rng.choice(["0", "-0", "1e-400"])
        lines.append((a, b, c))
    return lines


def native(cli, lines, separator):
    data = "".join("\t".join(line) + "\n" for line in lines).encode()
    run = subprocess.run([cli, "--separator", separator, "--batch"], input=data, capture_output=True, check=True)
    outcomes = []
    for output in run.stdout.decode().splitlines():
        record = json.loads(output)
        if record["status"] == "error":
            outcomes.append(["error", record["kind"], record["message"]])
        else:
            outcomes.append([{"ok": "roots", "noroots": "noroots"}[record["status"]], "", record["text"]])
    return outcomes


IN_BROWSER = """
const [lines, separator] = arguments;
const done = arguments[arguments.length - 1];
rootsPage.calculator().then((calculator) => {
  done(lines.map(([a, b, c]) => {
    const outcome = calculator.solve(a, b, c, separator);
    return [outcome.status, outcome.kind, outcome.text];
  }));
});
"""


def in_browser(driver, lines, separator, chunk=20000):
    outcomes = []
    for start in range(0, len(lines), chunk):
        outcomes += driver.execute_async_script(IN_BROWSER, [list(line) for line in lines[start:start + chunk]], separator)
    return outcomes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--seed", type=int, default=20261222)
    parser.add_argument("--lines", type=int, default=60000, help="per separator")
    arguments = parser.parse_args()

    driver = start_browser()
    failures = 0
    try:
        driver.get(page_url(arguments.web))
        wait_ready(driver)
        for separator in (".", ","):
            lines = lines_for(arguments.seed, arguments.lines, separator)
            expected = native(arguments.cli, lines, separator)
            got = in_browser(driver, lines, separator)
            if len(expected) != len(lines) or len(got) != len(lines):
                print(f"separator {separator!r}: {len(lines)} lines, {len(expected)} native, {len(got)} web")
                return 1
            mismatches = [i for i in range(len(lines)) if got[i] != expected[i]]
            kinds = collections.Counter(outcome[1] or outcome[0] for outcome in expected)
            print(f"[web] separator {separator!r}, seed {arguments.seed}: {len(lines)} lines, "
                  f"{len(mismatches)} differ; " + ", ".join(f"{k} {n}" for k, n in sorted(kinds.items())))
            for i in mismatches[:10]:
                print(f"  line {i}: {lines[i]!r}\n    native {expected[i]!r}\n    web    {got[i]!r}")
            # Every outcome must have been compared.
            missing = {"roots", "noroots", "EConvertError", "EInvalidOp", "EZeroDivide", "EOverflow"} - set(kinds)
            if missing:
                print(f"  no line ended in {sorted(missing)}")
            failures += len(mismatches) + len(missing)
    finally:
        driver.quit()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
