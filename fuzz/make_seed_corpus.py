#!/usr/bin/env python3
"""Writes the seed corpus of the fuzzers: the interesting cases of each input.

Each file is one input: the decimal separator byte, then the fuzzer's data.
Run from anywhere; it rewrites fuzz/corpus/ next to this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(fuzzer, name, data):
    directory = os.path.join(HERE, "corpus", fuzzer)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


# Conversion: separator, text.
conversion = {
    "blanks-around": b",  1,5  ",
    "other-separator": b",1.5",
    "point": b".1.5",
    "separator-alone": b",,",
    "negative-separator": b",-,",
    "negative-zero": b".-0",
    "exponent-letter-only": b".1e",
    "exponent-sign-only": b".1E+",
    "exponent-500": b".1e500",
    "exponent-0500": b".1e0500",
    "exponent-999": b".1e999",
    "exponent-digit-left": b".1e5000",
    "exponent-digit-left-negative": b".1e-50000",
    "largest-power": b".1e4932",
    "overflow": b".1e4933",
    "zero-large-exponent": b".0e4999",
    "underflow-to-zero": b".1e-4999",
    "denormal": b".1e-4940",
    "beyond-scaling-bound": b",0," + b"0" * 5120 + b"1",
    "digits-overflow": b",1," + b"0" * 5200,
    "tenth": b",0,1",
    "thirty-digits": b".123456789012345678901234567890",
    "rounded-power": b".1e300",
    "double-tie": b".398402e-20",
    "two-to-64-plus-one": b".18446744073709551617",
    "blank-after-sign": b".- 1",
    "tab": b".\t1",
    "blank-inside": b".1 2",
    "blank-before-exponent": b".1 e5",
    "exponent-without-mantissa": b".E5",
    "unusual-separator": b"#1#5",
    "empty": b".",
    "cp1251-byte": b",1,5\xc0",
}
for name, data in conversion.items():
    write("conversion", name, data)

# Display: separator, then the 8 bytes of a double, little-endian.
doubles = {
    "tenth": 0.1,
    "sixteenth-digit-five": 1.468421896543305e-11,
    "ends-in-500": 9.941948555326785e-8,
    "carry-through-all": 9.999999999999995e-291,
    "rounded-scaling-steps": 6.771520429905995e141,
    "largest": 1.7976931348623157e308,
    "smallest-normal": 2.2250738585072014e-308,
    "smallest-denormal": 5e-324,
    "estimate-too-high": 9.97e-206,
    "plain-to-scientific": 999999999999999.5,
    "smallest-plain": 0.0001,
    "scientific-to-plain": 9.999999999999999e-5,
    "sqrt-two": 2.0 ** 0.5,
    "infinity": float("inf"),
    "negative-infinity": float("-inf"),
    "nan": float("nan"),
    "negative-zero": -0.0,
}
for name, value in doubles.items():
    write("display", "double-" + name, b"." + struct.pack("<d", value))
    write("display", "double-comma-" + name, b"," + struct.pack("<d", value))

# Calculation: separator, then the texts of a, b, c separated by line feeds.
calculation = {
    "initial": ("1", "10", "3"),
    "negative-a": ("-1", "-10", "-3"),
    "double-root": ("1", "2", "1"),
    "no-roots": ("1", "1", "1"),
    "tie-to-even": ("1", "-0.00025", "0"),
    "tie-up": ("1", "-0.00035", "0"),
    "tie-negative": ("-1", "-0.00025", "0"),
    "x2-not-zero": ("1", "-9e14", "0"),
    "scaled-beyond-int64": ("1", "-1e15", "0"),
    "large-b": ("1", "1e154", "0"),
    "minus-two-to-63": ("-1", "-922337203685477.5808", "0"),
    "zero-zero": ("0", "5", "3"),
    "zero-divide": ("0", "-5", "3"),
    "zero-divide-tenth": ("0", "0.1", "3"),
    "a-underflows": ("1e-400", "1", "1"),
    "a-overflows": ("1e309", "1", "1"),
    "a-extended-only": ("1e4932", "1", "1"),
    "d-overflows": ("1", "1.35e154", "0"),
    "d-overflows-negative": ("1e200", "0", "1e200"),
    "x1-overflows": ("1e-300", "-1e10", "1"),
    "scaled-x1-overflows": ("1e-295", "-1e10", "1"),
    "x1-beyond-int64": ("1e-290", "-1e10", "1"),
    "x2-overflows": ("1e-300", "1e10", "1"),
    "d-negative-zero": ("1e-200", "0", "1e-200"),
    "bad-second-text": ("1", "b?", "c?"),
}
for name, texts in calculation.items():
    write("calculation", name, b"." + "\n".join(texts).encode())
write("calculation", "comma", b",1\n-0,00025\n0")

# Batch: separator, then standard input.
batch = {
    "mixed": b".1\t10\t3\n1\t1\t1\n0\t-5\t3\n1\t10\n",
    "crlf": b".1\t10\t3\r\n0\t5\t3\r\n",
    "no-final-line-feed": b".1\t2\t1",
    "empty-lines": b".\n\n\r\n",
    "quoted-bytes": b",1,5\xc0\t\"q\"\\\t\x01\n\xd0\x96\t1\t1\n",
    "four-fields": b".1\t2\t3\t4\n",
    "errors": b".1e309\t1\t1\n1e-300\t1e10\t1\n1\t-1e15\t0\n",
}
for name, data in batch.items():
    write("batch-line", name, data)
