#!/usr/bin/env python3
"""Writes the Windows icon (.ico) of an XPM picture: one 32 x 32 image with 16
colours, transparent where the XPM says None.

    tools/xpm_to_ico.py src/app/icons/roots.xpm roots.ico
"""
import re
import struct
import sys


def read_xpm(path):
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', open(path, encoding="ascii").read())
    width, height, ncolors, cpp = map(int, strings[0].split()[:4])
    colours = {}
    for line in strings[1:1 + ncolors]:
        key, fields = line[:cpp], line[cpp:].split()
        value = fields[fields.index("c") + 1]
        colours[key] = None if value.lower() == "none" else int(value.lstrip("#"), 16)
    rows = [[colours[row[i:i + cpp]] for i in range(0, width * cpp, cpp)] for row in strings[1 + ncolors:1 + ncolors + height]]
    return width, height, rows


def ico(width, height, rows):
    palette = sorted({c for row in rows for c in row if c is not None})
    if len(palette) > 16:
        sys.exit("xpm_to_ico: more than 16 colours")
    palette += [0] * (16 - len(palette))
    xor, mask = b"", b""
    for row in reversed(rows):  # bottom-up
        nibbles = [palette.index(c) if c is not None else 0 for c in row]
        line = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, width, 2))
        xor += line + b"\0" * (-len(line) % 4)
        bits = 0
        for c in row:
            bits = (bits << 1) | (c is None)
        line = bits.to_bytes(width // 8, "big")
        mask += line + b"\0" * (-len(line) % 4)
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    colours = b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0) for c in palette)
    image = header + colours + xor + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image), 22) + image


if __name__ == "__main__":
    w, h, pixels = read_xpm(sys.argv[1])
    open(sys.argv[2], "wb").write(ico(w, h, pixels))
