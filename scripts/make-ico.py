#!/usr/bin/env python3
"""Packs the program's icon images into one Windows .ico: the XPM as a 32 x 32,
16-colour image, and each PNG (8-bit RGBA, as rsvg-convert writes them) as a
32-bit image; up to 48 pixels as bitmaps, which every version of Windows reads,
larger ones kept as PNG, as Windows Vista and later store them.
Usage: make-ico.py OUT.ico [ICON.xpm] [IMAGE.png ...]"""
import struct
import sys
import zlib

from xpm import read_xpm

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
LARGEST_BITMAP = 48


def and_mask(width, transparent_rows):
    """The 1-bit mask, bottom-up, each row padded to 4 bytes: 1 where transparent."""
    rows = []
    for row in reversed(transparent_rows):
        mask = 0
        for transparent in row:
            mask = (mask << 1) | (1 if transparent else 0)
        mask <<= (-width) % 8
        mask_bytes = mask.to_bytes((width + 7) // 8, "big")
        rows.append(mask_bytes + bytes((-len(mask_bytes)) % 4))
    return b"".join(rows)


def bitmap_header(width, height, bits, colours_used=0):
    # The height counts the colour image and the mask below it.
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, 0, 0, 0,
                       colours_used, 0)


def xpm_image(path):
    """The XPM as a 16-colour bitmap with a transparency mask."""
    width, height, colours, rows = read_xpm(path)
    palette = [rgb for rgb in colours.values() if rgb is not None]
    assert len(palette) <= 16, "a 16-colour icon has at most 16 colours"
    palette += [0] * (16 - len(palette))
    index = {key: (palette.index(rgb) if rgb is not None else 0) for key, rgb in colours.items()}
    xor_rows = []
    for row in reversed(rows):  # bottom-up, as bitmaps are stored
        pixels = [index[key] for key in row]
        xor_rows.append(bytes((pixels[i] << 4) | pixels[i + 1] for i in range(0, width, 2)))
    table = b"".join(struct.pack("<BBBB", rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16, 0)
                     for rgb in palette)
    mask = and_mask(width, [[colours[key] is None for key in row] for row in rows])
    image = bitmap_header(width, height, 4, 16) + table + b"".join(xor_rows) + mask
    return width, height, 16, 4, image


def read_png(data):
    """Width, height and the rows of RGBA bytes of a non-interlaced 8-bit RGBA PNG."""
    assert data.startswith(PNG_SIGNATURE), "not a PNG"
    position, compressed, header = len(PNG_SIGNATURE), b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        position += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    assert (depth, colour_type, interlace) == (8, 6, 0), "expected 8-bit RGBA, not interlaced"
    raw = zlib.decompress(compressed)
    stride, rows, previous = width * 4, [], bytes(width * 4)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up = previous[x]
            up_left = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - up_left
                nearest = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                              (abs(guess - up_left), 2, up_left))[2]
                line[x] = (line[x] + nearest) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def png_image(path):
    """A PNG as a 32-bit image: a bitmap up to LARGEST_BITMAP pixels, else the PNG."""
    data = open(path, "rb").read()
    width, height, rows = read_png(data)
    if width > LARGEST_BITMAP:
        return width, height, 0, 32, data
    bgra = b"".join(bytes(row[x + i] for x in range(0, len(row), 4) for i in (2, 1, 0, 3))
                    for row in reversed(rows))
    mask = and_mask(width, [[row[x + 3] == 0 for x in range(0, len(row), 4)] for row in rows])
    return width, height, 0, 32, bitmap_header(width, height, 32) + bgra + mask


def main(target, *sources):
    images = [xpm_image(path) if path.endswith(".xpm") else png_image(path) for path in sources]
    images.sort(key=lambda image: (-image[0], -image[3]))  # largest and deepest first
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    for width, height, colours, bits, image in images:
        # 256 is written as 0 in the directory's byte-sized fields.
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, colours, 0, 1, bits,
                                 len(image), offset)
        offset += len(image)
    with open(target, "wb") as out:
        out.write(directory + b"".join(image[4] for image in images))


if __name__ == "__main__":
    main(*sys.argv[1:])
