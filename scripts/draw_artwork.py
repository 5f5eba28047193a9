#!/usr/bin/env python3
"""Draws the suite's own resource artwork as small PNG files (8-bit RGBA).

Each picture is a function of its pixel grid; run this script again after a
change and commit the PNGs it writes. The build turns them into the stored
forms the loaders read (suite_embed_resources)."""
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


# The test probe: every pixel different, one half-transparent, so a loader
# that swaps channels, flips rows or drops alpha shows it.
PROBE = [[(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255)],
         [(50, 100, 200, 128), (255, 255, 255, 255), (16, 32, 48, 255)]]


def probe(x, y):
    return PROBE[y][x]


def opaque_probe(x, y):
    r, g, b, _ = PROBE[y][x]
    return (r, g, b, 255)


# The wizard frame's caption band: white, its last 13 rows in even grey steps
# from 254 down to 245, then a bottom row of 223; the key line is one row of 223.
def wizard_top_back(x, y):
    steps = 13
    if y == 73:
        v = 223
    elif y >= 73 - steps:
        v = 254 - round((y - (73 - steps)) * 9 / (steps - 1))
    else:
        v = 255
    return (v, v, v, 255)


# The controls' test glyph: a disc with a soft edge (alpha falling from 255
# to 0 over its rim), red at the top turning blue at the bottom, a white
# centre and a black bar, so that blending, greying and rereading show.
def test_glyph(x, y):
    d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
    alpha = round(255 * min(1.0, max(0.0, 7.5 - d)))
    if d < 2.5:
        return (255, 255, 255, alpha)
    if 11 <= y <= 12 and 4 <= x <= 11:
        return (0, 0, 0, alpha)
    return (255 - 16 * y, 64, 16 * y, alpha)


# The system-colour cells: white, silver, grey and black, the four artwork
# colours that system-colour images trade for the button colours.
SYS_COLOR_CELLS = [(255, 255, 255), (192, 192, 192), (128, 128, 128), (0, 0, 0)]


# The gallery's backdrop: a sky from steel blue to sand with dark green
# diagonal stripes, nothing like a text or face colour, so that what shows
# through a transparent control is plain to see.
def gallery_backdrop(x, y):
    if (x + y) % 24 < 6:
        return (40, 90, 60, 255)
    t = y / 149
    return (round(70 + 180 * t), round(130 + 70 * t), round(180 - 60 * t), 255)


PICTURES = {
    "platform/win/tests/res/probe.png": (3, 2, opaque_probe),
    "platform/win/tests/res/probe_alpha.png": (3, 2, probe),
    "hostlib/controls/res/wizard_topback.png": (17, 74, wizard_top_back),
    "hostlib/controls/res/wizard_keyline.png": (17, 1, lambda x, y: (223, 223, 223, 255)),
    "hostlib/controls/tests/res/test_glyph.png": (16, 16, test_glyph),
    "hostlib/controls/tests/res/sys_color_cells.png": (4, 1, lambda x, y: SYS_COLOR_CELLS[x] + (255,)),
    "hostlib/controls/tests/res/gallery_backdrop.png": (240, 150, gallery_backdrop),
}

if __name__ == "__main__":
    for rel, (w, h, f) in PICTURES.items():
        write_png(os.path.join(ROOT, rel), w, h, f)
        print(rel, file=sys.stderr)
