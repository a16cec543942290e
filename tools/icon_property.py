#!/usr/bin/env python3
"""Writes the data of an X11 window icon property (_NET_WM_ICON) from raw
pictures: for each, its width and height, then its pixels, all as 32-bit
words in the target's byte order. The pixels are already 0xAARRGGBB words
in that order (ImageMagick's BGRA: on a little-endian target, ARGB: on a
big-endian one). The pictures are written smallest first, so that leaving
out the largest is taking a prefix.

    tools/icon_property.py little out 16:16.argb32 32:32.argb32 ...
"""
import struct
import sys


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("little", "big"):
        sys.exit(__doc__)
    order = "<" if sys.argv[1] == "little" else ">"
    pictures = []
    for argument in sys.argv[3:]:
        size, path = argument.split(":", 1)
        size = int(size)
        with open(path, "rb") as f:
            pixels = f.read()
        if len(pixels) != 4 * size * size:
            sys.exit(f"icon_property: {path}: {len(pixels)} bytes, not {size} x {size} pixels")
        pictures.append((size, pixels))
    with open(sys.argv[2], "wb") as out:
        for size, pixels in sorted(pictures, key=lambda picture: picture[0]):
            out.write(struct.pack(f"{order}II", size, size))
            out.write(pixels)


if __name__ == "__main__":
    main()
