#!/usr/bin/env python3
"""Writes the program's XPM icon as a PNG, each pixel a square of SCALE pixels,
so a larger rendering stays as crisp as the original.
Usage: xpm-to-png.py ICON.xpm SCALE OUT.png"""
import struct
import sys
import zlib

from xpm import read_xpm


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def main(source, scale, target):
    scale = int(scale)
    width, height, colours, rows = read_xpm(source)
    rgba = {key: (b"\0\0\0\0" if rgb is None else rgb.to_bytes(3, "big") + b"\xff")
            for key, rgb in colours.items()}
    scanlines = b""
    for row in rows:
        line = b"".join(rgba[key] * scale for key in row)
        scanlines += (b"\0" + line) * scale  # filter type 0 before each line
    header = struct.pack(">IIBBBBB", width * scale, height * scale, 8, 6, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
           chunk(b"IDAT", zlib.compress(scanlines, 9)) + chunk(b"IEND", b""))
    open(target, "wb").write(png)


if __name__ == "__main__":
    main(*sys.argv[1:4])
