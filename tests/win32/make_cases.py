#!/usr/bin/env python3
"""Writes the window driver's cases: what the native roots-cli shows for each
set of texts, as the result area's text (lines joined by CR) or as the error
box's text.

    make_cases.py NATIVE_ROOTS_CLI OUTPUT
"""
import subprocess
import sys

# the user's separator entry, a, b, c
CASES = [
    (".", "1", "10", "3"),
    (".", "1", "1", "1"),                    # no roots: the sentence wraps
    (".", "1", "-0.00025", "0"),             # a tiny non-zero second root
    (".", "2", "-7.5", "1.25"),
    (".", "1", "-123456789.123", "1"),       # a number that does not fit beside its label
    (".", "1", "x", "3"),                    # EConvertError from Edit2
    (".", "1", "1,5", "3"),                  # the other separator is not a number
    (".", "1", "число", "3"),                # the box's text quoted exactly
    (".", "\u202e1.5", "1", "1"),            # a direction override: shown isolated
    (".", " 1", "2", "1"),
    (".", "0", "5", "3"),                    # EInvalidOp: 0/0
    (".", "0", "-5", "3"),                   # EZeroDivide
    (".", "1e309", "1", "1"),                # EOverflow storing a
    (".", "1", "1e200", "1"),                # EOverflow storing d
    (".", "1", "-1e16", "0"),                # EInvalidOp: x1 scaled beyond 64 bits
    (".", "1", "10", "3"),                   # the first result again
    (",", "1", "1,5", "0,5"),
    (",", "1", "-0,00025", "0"),
    (",", "1", "1.5", "3"),                  # "." no longer reads
    ("::", "1", "-0.00025", "0"),            # an entry of two characters: "."
    ("\u066b", "1", "1.5", "0.25"),          # a character of several bytes: "."
    ("\u066b", "1", "1,5", "0.25"),
]


def separator_of(entry):
    """The separator a user's entry gives: itself if it is one byte."""
    return entry if len(entry.encode("utf-8")) == 1 else "."


def main(cli, output):
    with open(output, "w", encoding="utf-8", newline="\n") as out:
        for entry, a, b, c in CASES:
            run = subprocess.run([cli, "--separator", separator_of(entry), "--", a, b, c], capture_output=True)
            if run.returncode == 0:
                kind, text = "result", run.stdout.decode("utf-8").rstrip("\n").replace("\n", "\r")
            elif run.returncode == 1:
                kind, text = "error", run.stderr.decode("utf-8").rstrip("\n")
            else:
                sys.exit(f"make_cases: roots-cli failed on {a!r} {b!r} {c!r}: {run.stderr!r}")
            out.write("\t".join([entry, a, b, c, kind, text]) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
