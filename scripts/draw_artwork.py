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

# ---- Up-down, splitter and transparent buttons.
# Spin button cells, 15 x 16 each, side by side: normal, hot, pressed,
# disabled. A soft blue face in a darker rim with cut corners.
SPIN_FACES = [((226, 234, 253), (187, 205, 246), (146, 168, 226)),
              ((240, 246, 255), (206, 222, 253), (165, 188, 240)),
              ((170, 190, 236), (190, 208, 248), (120, 140, 200)),
              ((244, 243, 238), (234, 232, 226), (201, 199, 186))]


def spin_button(x, y):
    top, bottom, rim = SPIN_FACES[x // 15]
    cx = x % 15
    if (cx in (0, 14)) and (y in (0, 15)):
        return (0, 0, 0, 0)
    if cx in (0, 14) or y in (0, 15):
        return rim + (255,)
    t = y / 15
    return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)


# Spin glyph cells: a small solid triangle, one colour per state.
SPIN_INK = [(77, 97, 133), (40, 70, 150), (255, 255, 255), (161, 161, 146)]


def spin_glyph(direction, cell_w):
    def draw(x, y):
        ink = SPIN_INK[x // cell_w]
        cx = x % cell_w
        # Depth 0 is the tip row (or column); each step widens by one per side.
        if direction in ("up", "down"):
            depth = y - 1 if direction == "up" else 4 - y
            inside = 0 <= depth <= 3 and abs(cx - 3) <= depth
        else:
            depth = cx - 1 if direction == "left" else 4 - cx
            inside = 0 <= depth <= 3 and abs(y - 3) <= depth
        return ink + (255,) if inside else (0, 0, 0, 0)
    return draw


# The classic arrows, 8 x 8 cells on magenta: column 0 enabled (black),
# column 1 disabled (grey); rows down, up, right, left.
def std_arrows(x, y):
    row, cx, cy = y // 8, x % 8, y % 8
    ink = (0, 0, 0) if x < 8 else (128, 128, 128)
    if row in (0, 1):
        depth = (cy - 2) if row == 1 else (5 - cy)
        inside = 0 <= depth <= 3 and abs(cx - 3) <= depth
    else:
        depth = (5 - cx) if row == 2 else (cx - 2)
        inside = 0 <= depth <= 3 and abs(cy - 3) <= depth
    return ink + (255,) if inside else (255, 0, 255, 255)


# The transparent buttons' test strips: 16 x 16 cells on a magenta key, each
# a disc of its own colour (plain: normal, hot; toggle: up, up hot, down,
# down hot).
TRANS_CELLS = [(40, 120, 200), (250, 160, 30), (30, 160, 80), (200, 40, 60)]


def trans_strip(x, y):
    d = ((x % 16 - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
    return TRANS_CELLS[x // 16] + (255,) if d < 6 else (255, 0, 255, 255)


PICTURES.update({
    "hostlib/controls/res/xpspinbtnup.png": (60, 16, spin_button),
    "hostlib/controls/res/xpspinbtndown.png": (60, 16, spin_button),
    "hostlib/controls/res/xpspinbtnleft.png": (60, 16, spin_button),
    "hostlib/controls/res/xpspinbtnright.png": (60, 16, spin_button),
    "hostlib/controls/res/xpspinglyphup.png": (28, 6, spin_glyph("up", 7)),
    "hostlib/controls/res/xpspinglyphdown.png": (28, 6, spin_glyph("down", 7)),
    "hostlib/controls/res/xpspinglyphleft.png": (24, 7, spin_glyph("left", 6)),
    "hostlib/controls/res/xpspinglyphright.png": (24, 7, spin_glyph("right", 6)),
    "hostlib/controls/res/stdarrows.png": (16, 32, std_arrows),
    "hostlib/controls/tests/res/trans_plain.png": (32, 16, trans_strip),
    "hostlib/controls/tests/res/trans_toggle.png": (64, 16, trans_strip),
})


if __name__ == "__main__":
    for rel, (w, h, f) in PICTURES.items():
        write_png(os.path.join(ROOT, rel), w, h, f)
        print(rel, file=sys.stderr)
