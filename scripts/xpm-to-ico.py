#!/usr/bin/env python3
"""Writes the program's XPM icon as a Windows .ico: 32 x 32, 16 colours, with a
transparency mask. Usage: xpm-to-ico.py ICON.xpm OUT.ico"""
import struct
import sys

from xpm import read_xpm


def main(source, target):
    width, height, colours, rows = read_xpm(source)
    palette = [rgb for rgb in colours.values() if rgb is not None]
    assert len(palette) <= 16, "a 16-colour icon has at most 16 colours"
    palette += [0] * (16 - len(palette))
    index = {key: (palette.index(rgb) if rgb is not None else 0) for key, rgb in colours.items()}

    xor_rows, and_rows = [], []
    for row in reversed(rows):  # bottom-up, as bitmaps are stored
        pixels = [index[key] for key in row]
        xor_rows.append(bytes((pixels[i] << 4) | pixels[i + 1] for i in range(0, width, 2)))
        mask = 0
        for key in row:
            mask = (mask << 1) | (1 if colours[key] is None else 0)
        mask_bytes = mask.to_bytes(width // 8, "big")
        and_rows.append(mask_bytes + bytes((4 - len(mask_bytes) % 4) % 4))
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    table = b"".join(struct.pack("<BBBB", rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16, 0)
                     for rgb in palette)
    image = header + table + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", width, height, 16, 0, 1, 4, len(image), 6 + 16)
    open(target, "wb").write(directory + image)


if __name__ == "__main__":
    main(*sys.argv[1:3])
