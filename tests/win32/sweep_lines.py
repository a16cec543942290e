#!/usr/bin/env python3
"""Fixed-seed lines of three tab-separated coefficient texts for roots-cli
--batch: numbers of every shape the conversion reads (signs, blanks, both
separators, exponents, long digit strings, the edges of the ranges) and texts
it rejects, so that every outcome and every error kind comes up often.

    sweep_lines.py SEED COUNT SEPARATOR > lines.tsv

Numbers mostly use SEPARATOR, and now and then the other one.
"""
import random
import sys


def digits(rng, n):
    return "".join(rng.choice("0123456789") for _ in range(n))


def number(rng, separator):
    shape = rng.random()
    if shape < 0.08:
        return rng.choice(["0", "1", "-1", "2", "4", "0.5", "-0", "1E4932", "1e-4951", "1e308", "1e309",
                           "-1e308", "4.9e-324", "1.7976931348623157e308", "9223372036854775807"])
    sign = rng.choice(["", "", "", "-", "+"])
    if shape < 0.35:
        text = sign + str(rng.randint(0, 10 ** rng.randint(1, 6)))
    else:
        whole = digits(rng, rng.randint(0, 12))
        fraction = digits(rng, rng.randint(0, 25))
        mark = separator if rng.random() < 0.95 else {".": ",", ",": "."}[separator]
        text = sign + whole + (mark + fraction if fraction or rng.random() < 0.1 else "")
        if not whole and not fraction:
            text += "1"
    if rng.random() < 0.3:
        text += rng.choice("eE") + rng.choice(["", "-", "+"]) + str(rng.randint(0, 400 if rng.random() < 0.9 else 5000))
    if rng.random() < 0.05:
        text = rng.choice([" ", "  "]) + text
    if rng.random() < 0.03:
        text += " "
    return text


def broken(rng):
    return rng.choice(["", "x", "1x", "1..5", "1,,5", "--1", "e5", "1e", ".", ",", "1 2", "0x10", "inf",
                       "nan", "1e+-5", "Ж", "1.5.", "1,5,", "\u00a01", "1\u00a0"])


def coefficient(rng, separator):
    return broken(rng) if rng.random() < 0.04 else number(rng, separator)


def main(seed, count, separator):
    rng = random.Random(f"{seed} {separator}")
    out = sys.stdout.buffer
    for _ in range(count):
        a = "0" if rng.random() < 0.05 else coefficient(rng, separator)
        out.write("\t".join([a, coefficient(rng, separator), coefficient(rng, separator)]).encode("utf-8") + b"\n")


if __name__ == "__main__":
    main(int(sys.argv[1]), int(sys.argv[2]), sys.argv[3])
