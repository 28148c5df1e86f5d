"""Reads the program's XPM icon, for the scripts that turn it into other formats."""
import re


def read_xpm(path):
    """Returns width, height, colours (key -> 0xRRGGBB, None for transparent)
    and the rows of pixel keys."""
    strings = re.findall(r'"([^"]*)"', open(path, encoding="ascii").read())
    width, height, count, chars = (int(v) for v in strings[0].split()[:4])
    colours = {}
    for line in strings[1:1 + count]:
        key, value = line[:chars], line[chars:].split()[-1]
        colours[key] = None if value.lower() == "none" else int(value.lstrip("#"), 16)
    rows = [[row[i:i + chars] for i in range(0, width * chars, chars)]
            for row in strings[1 + count:1 + count + height]]
    return width, height, colours, rows
