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


# The model preview's options button: three menu lines over a small
# downward arrow, dark grey on transparent.
def painter_options(x, y):
    ink = (64, 64, 64, 255)
    if 3 <= x <= 12 and y in (3, 6, 9):
        return ink
    if 11 <= y <= 14 and abs(x - 7.5) <= 14 - y:
        return ink
    return (0, 0, 0, 0)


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
    "frontend/editors/res/painteroptions.png": (16, 16, painter_options),
    "hostlib/controls/tests/res/test_glyph.png": (16, 16, test_glyph),
    "hostlib/controls/tests/res/sys_color_cells.png": (4, 1, lambda x, y: SYS_COLOR_CELLS[x] + (255,)),
    "hostlib/controls/tests/res/gallery_backdrop.png": (240, 150, gallery_backdrop),
}


# ---- Buttons, check boxes and radio buttons: skin cells stacked vertically.
def _mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


# Push button, 20 x 23 per cell: normal, hot, pressed, disabled, defaulted.
# Each cell has its own frame colour (its corner pixels too), so that a
# drawing shows which cell it came from.
PUSH_CELLS = [  # frame, top fill, bottom fill, inner ring or None
    ((0, 60, 116), (255, 255, 255), (226, 222, 207), None),
    ((0, 60, 120), (255, 255, 255), (226, 222, 207), (248, 179, 48)),
    ((0, 56, 110), (220, 217, 204), (242, 241, 236), None),
    ((201, 199, 186), (245, 244, 234), (245, 244, 234), None),
    ((0, 46, 140), (255, 255, 255), (226, 222, 207), (105, 130, 238)),
]


def push_button(x, y):
    frame, top, bottom, ring = PUSH_CELLS[y // 23]
    y %= 23
    edge = x in (0, 19) or y in (0, 22)
    if x in (0, 19) and y in (0, 22):
        return _mix(frame, (236, 233, 216), 0.6) + (255,)
    if edge:
        return frame + (255,)
    if ring and (x in (1, 18) or y in (1, 21)):
        return ring + (255,)
    return _mix(top, bottom, (y - 1) / 20) + (255,)


# Check box, 13 x 13 per cell: unchecked, checked, mixed, each normal, hot,
# pressed, disabled. Radio button likewise with unchecked and checked.
CHECK_LOOKS = [  # frame, fill, mark, ring
    ((28, 81, 128), (245, 244, 240), (33, 161, 33), None),
    ((28, 81, 128), (245, 244, 240), (33, 161, 33), (248, 179, 48)),
    ((28, 81, 128), (200, 198, 186), (33, 161, 33), None),
    ((202, 200, 187), (255, 255, 255), (202, 200, 187), None),
]


def check_box(x, y):
    cell, y = divmod(y, 13)
    value, look = divmod(cell, 4)
    frame, fill, mark, ring = CHECK_LOOKS[look]
    if x in (0, 12) or y in (0, 12):
        return frame + (255,)
    if ring and (x in (1, 11) or y in (1, 11)):
        return ring + (255,)
    tick = (3 <= x <= 5 and y in (x + 3, x + 4)) or (5 <= x <= 9 and y in (13 - x - 1, 13 - x))
    if value == 1 and tick:
        return mark + (255,)
    if value == 2 and 3 <= x <= 9 and 3 <= y <= 9:
        return mark + (255,)
    return fill + (255,)


def radio_button(x, y):
    cell, y = divmod(y, 13)
    value, look = divmod(cell, 4)
    frame, fill, mark, ring = CHECK_LOOKS[look]
    d = ((x - 6) ** 2 + (y - 6) ** 2) ** 0.5
    alpha = round(255 * min(1.0, max(0.0, 6.9 - d)))
    if d > 5.4:
        return frame + (alpha,)
    if ring and d > 4.4:
        return ring + (255,)
    if value == 1 and d < 2.6:
        return mark + (255,)
    return fill + (255,)


# Kind glyphs: two 18 x 18 images side by side, normal and disabled, on a
# key colour (the bottom-left pixel) that the glyph list keys out.
GLYPH_KEY = (255, 0, 255)


def _ok(x, y):
    return (3 <= x <= 7 and y in (x + 5, x + 6)) or (7 <= x <= 14 and y in (19 - x, 20 - x))


def _cross(x, y):
    return 3 <= x <= 14 and 3 <= y <= 14 and (abs(x - y) <= 1 or abs(x + y - 17) <= 1)


def _disc(x, y, r):
    return ((x - 8.5) ** 2 + (y - 8.5) ** 2) ** 0.5 <= r


KIND_GLYPHS = {  # name: (colour, shape)
    "bbok": ((0, 128, 0), _ok),
    "bbcancel": ((192, 0, 0), _cross),
    "bbhelp": ((0, 64, 192), lambda x, y: _disc(x, y, 7) and not (7 <= x <= 10 and (4 <= y <= 10 or 12 <= y <= 13))),
    "bbyes": ((0, 128, 0), _ok),
    "bbno": ((192, 0, 0), lambda x, y: (_disc(x, y, 7.5) and not _disc(x, y, 5.5)) or (_disc(x, y, 6) and abs(x - y) <= 1)),
    "bbclose": ((128, 64, 0), lambda x, y: 4 <= x <= 13 and 2 <= y <= 15 and not (x == 11 and y == 9)),
    "bbabort": ((192, 0, 0), lambda x, y: _disc(x, y, 7) and not (4 <= x <= 13 and 8 <= y <= 9)),
    "bbretry": ((0, 128, 0), lambda x, y: _disc(x, y, 7) and not _disc(x, y, 4.5) and not (x >= 9 and y <= 8)),
    "bbignore": ((96, 96, 96), lambda x, y: 3 <= x <= 14 and abs(x + y - 17) <= 1),
    "bball": ((0, 128, 0), lambda x, y: _ok(x - 2, y) or _ok(x + 2, y - 3)),
}


def kind_glyph(colour, shape):
    def pixel(x, y):
        disabled, x = divmod(x, 18)
        if not shape(x, y):
            if disabled and x > 0 and y > 0 and shape(x - 1, y - 1):
                return (255, 255, 255, 255)
            return GLYPH_KEY + (255,)
        return ((128, 128, 128) if disabled else colour) + (255,)
    return pixel


BUTTON_PICTURES = {
    "hostlib/controls/res/xppushbutton.png": (20, 115, push_button),
    "hostlib/controls/res/xpcheckbox.png": (13, 156, check_box),
    "hostlib/controls/res/xpradiobutton.png": (13, 104, radio_button),
}
for _name, (_colour, _shape) in KIND_GLYPHS.items():
    BUTTON_PICTURES["platform/vcl/res/%s.png" % _name] = (36, 18, kind_glyph(_colour, _shape))

PICTURES.update(BUTTON_PICTURES)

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


# ---- Themed page control.
# The page frame, 48 x 48, drawn nine-grid with the inner rectangle
# (2, 2, 43, 43): a grey-blue rim round a near-white pane whose right and
# bottom edges darken over their last rows into a soft shadow.
TAB_RIM = (145, 155, 156)
TAB_PANE = (252, 252, 254)


def tab_pane_edge(x, y):
    if x in (0, 47) or y in (0, 47):
        return TAB_RIM + (255,)
    depth = max(x - 43, y - 43, 0)
    v = tuple(c - 12 * depth for c in TAB_PANE)
    return v + (255,)


# Tab items, 18 x 90: five 18 x 18 cells from the top (normal, hot, selected,
# disabled, focused), drawn nine-grid with the inner rectangle (5, 5, 12, 12).
# Each has round top corners, a rim on the left, top and right and none at
# the bottom, where the tab opens onto the pane; hot, selected and focused
# tabs carry a band of their own colour along the top. The edge variants
# carry the rim down to the bottom corner on their outer side, where the
# pane's own rim goes on.
TAB_CELLS = [
    # fill top, fill bottom, rim, band
    ((255, 255, 255), (236, 235, 230), TAB_RIM, None),
    ((255, 255, 255), (248, 248, 244), TAB_RIM, ((255, 200, 60), (248, 179, 48))),
    (TAB_PANE, TAB_PANE, TAB_RIM, ((230, 139, 44), (255, 200, 60))),
    ((245, 244, 234), (245, 244, 234), (201, 199, 186), None),
    (TAB_PANE, TAB_PANE, TAB_RIM, ((40, 92, 168), (110, 150, 220))),
]


def tab_item(left_edge, right_edge):
    def draw(x, y):
        top, bottom, rim, band = TAB_CELLS[y // 18]
        cy = y % 18
        if (x in (0, 17)) and cy == 0:
            return (0, 0, 0, 0)
        if cy == 17 and x in (0, 17):
            # The bottom corners: the pane's rim goes on only at an outer edge.
            outer = (x == 0 and left_edge) or (x == 17 and right_edge)
            return rim + (255,) if outer else bottom + (255,)
        if band and cy < 2 and 0 < x < 17:
            return band[cy] + (255,)
        if x in (0, 17) or cy == 0:
            return rim + (255,)
        t = cy / 17
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
    return draw


PICTURES.update({
    "hostlib/controls/res/tabpaneedge.png": (48, 48, tab_pane_edge),
    "hostlib/controls/res/tabitemtop.png": (18, 90, tab_item(False, False)),
    "hostlib/controls/res/tabitemtopleft.png": (18, 90, tab_item(True, False)),
    "hostlib/controls/res/tabitemtopright.png": (18, 90, tab_item(False, True)),
    "hostlib/controls/res/tabitemtopboth.png": (18, 90, tab_item(True, True)),
})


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


# The collapse sections' buttons: 9 x 9 cells (normal, hot) on a magenta key.
# Collapse is a chevron up, expand one chevron down, expand-many two; the hot
# cell sits on a pale blue square.
ARROW_INK, ARROW_HOT = (33, 66, 140), (214, 228, 250)


def section_arrow(chevrons, up):
    def pixel(x, y):
        cx = x % 9
        for top in ([1, 4] if chevrons == 2 else [2]):
            d = y - top  # rows of a chevron, two pixels thick
            spread = d if up else 3 - d
            if 0 <= d <= 3 and (abs(cx - 4) == spread or abs(cx - 4) == spread - 1) and spread <= 3:
                return ARROW_INK + (255,)
        if x >= 9 and 0 < cx < 8 and 0 < y < 8:
            return ARROW_HOT + (255,)
        return (255, 0, 255, 255)
    return pixel


PICTURES.update({
    "hostlib/controls/res/xpcollapsesection.png": (18, 9, section_arrow(1, True)),
    "hostlib/controls/res/xpexpandsection.png": (18, 9, section_arrow(1, False)),
    "hostlib/controls/res/xpexpandsections.png": (18, 9, section_arrow(2, False)),
})


# The engine's image list: a strip of 16x16 glyphs on fuchsia (the list's
# mask colour): a green run triangle, a red stop square, a blue sine wave and
# a grey disc.
def engine_glyph(x, y):
    import math
    kind, cx = divmod(x, 16)
    ink = None
    if kind == 0 and 3 <= cx <= 12 and abs(y - 7.5) <= (cx - 3) * 0.55 + 0.5 and cx <= 12:
        ink = (30, 150, 40)
    elif kind == 1 and 3 <= cx <= 12 and 3 <= y <= 12:
        ink = (200, 30, 30)
    elif kind == 2 and 1 <= cx <= 14 and abs(y - (7.5 - 5 * math.sin((cx - 1) * math.pi / 6.5))) <= 1.0:
        ink = (30, 70, 190)
    elif kind == 3 and (cx - 7.5) ** 2 + (y - 7.5) ** 2 <= 30:
        ink = (128, 128, 128)
    return (ink if ink else (255, 0, 255)) + (255,)


PICTURES["engine/host/res/main_imagelist.png"] = (64, 16, engine_glyph)


# ---- Scroll bar.
# Cells stacked downwards by state: normal, hot, pressed, disabled. Arrow
# buttons and thumbs are soft blue faces in a darker rim, the shafts pale
# bands with a lighter rim along their length; glyphs sit on a magenta key.
SCROLL_FACES = [((233, 240, 254), (198, 214, 250), (150, 172, 228)),
                ((246, 250, 255), (214, 228, 255), (120, 150, 220)),
                ((170, 192, 240), (200, 216, 250), (100, 126, 196)),
                ((244, 243, 238), (234, 232, 226), (201, 199, 186))]
SCROLL_SHAFTS = [((243, 241, 236), (254, 254, 251)), ((236, 236, 232), (250, 250, 246)),
                 ((205, 203, 194), (228, 226, 218)), ((247, 246, 242), (252, 252, 250))]
SCROLL_INK = [(77, 97, 133), (40, 70, 150), (20, 40, 100), (172, 168, 153)]


def scroll_face(cell_w, cell_h):
    def draw(x, y):
        top, bottom, rim = SCROLL_FACES[y // cell_h]
        cx, cy = x % cell_w, y % cell_h
        if cx in (0, cell_w - 1) and cy in (0, cell_h - 1):
            return (255, 255, 255, 255)
        if cx in (0, cell_w - 1) or cy in (0, cell_h - 1):
            return rim + (255,)
        return _mix(top, bottom, cy / (cell_h - 1)) + (255,)
    return draw


def scroll_shaft(vertical):
    def draw(x, y):
        inner, edge = SCROLL_SHAFTS[y // 17]
        across = x if vertical else y % 17
        return (edge if across in (0, 16) else inner) + (255,)
    return draw


def scroll_arrow_glyph(x, y):
    group, state, cy = y // 36, (y // 9) % 4, y % 9
    # Depth 0 is the tip; a chevron of solid rows widening by one per side.
    if group in (0, 1):
        depth = cy - 2 if group == 0 else 6 - cy
        inside = 0 <= depth <= 4 and abs(x - 4) <= depth and not (depth >= 3 and abs(x - 4) <= depth - 3)
    else:
        depth = x - 2 if group == 2 else 6 - x
        inside = 0 <= depth <= 4 and abs(cy - 4) <= depth and not (depth >= 3 and abs(cy - 4) <= depth - 3)
    return SCROLL_INK[state] + (255,) if inside else (255, 0, 255, 255)


def scroll_gripper(vertical):
    def draw(x, y):
        state, cy = y // 8, y % 8
        along, across = (cy, x) if vertical else (x, cy)
        # Four ridges two pixels apart across the thumb.
        if 1 <= across <= 6 and along in (1, 3, 5, 7):
            return SCROLL_INK[state] + (255,)
        if 1 <= across <= 6 and along in (2, 4, 6):
            return (255, 255, 255, 255)
        return (255, 0, 255, 255)
    return draw


PICTURES.update({
    "hostlib/controls/res/scrollarrowglyphs.png": (9, 144, scroll_arrow_glyph),
    "hostlib/controls/res/scrollarrows.png": (17, 68, scroll_face(17, 17)),
    "hostlib/controls/res/scrollshafthorizontal.png": (17, 68, scroll_shaft(False)),
    "hostlib/controls/res/scrollshaftvertical.png": (17, 68, scroll_shaft(True)),
    "hostlib/controls/res/scrollthumbgripperhorizontal.png": (8, 32, scroll_gripper(False)),
    "hostlib/controls/res/scrollthumbgrippervertical.png": (8, 32, scroll_gripper(True)),
    "hostlib/controls/res/scrollthumbhorizontal.png": (22, 60, scroll_face(22, 15)),
    "hostlib/controls/res/scrollthumbvertical.png": (15, 88, scroll_face(15, 22)),
    # The classic track: white and silver checkered, following the system colours.
    "hostlib/controls/res/stdscrollpattern.png": (8, 8, lambda x, y: ((255, 255, 255) if (x + y) % 2 else (192, 192, 192)) + (255,)),
})


# ---- Button edits' artwork. Glyph strips hold two frames side by side
# (enabled, disabled) on a magenta key that the bottom-left pixel gives.
KEY = (255, 0, 255, 255)
GLYPH_INK = [(33, 50, 90), (161, 161, 146)]

# Button faces, 15 x 16 cells top to bottom: normal, hot, pressed, disabled;
# a rounded rim round a fill that darkens downwards, each cell its own rim.
COMBO_FACES = [  # rim, top fill, bottom fill
    ((152, 180, 226), (225, 235, 253), (185, 207, 248)),
    ((160, 190, 236), (242, 247, 255), (205, 224, 254)),
    ((120, 150, 200), (170, 195, 240), (210, 225, 252)),
    ((214, 212, 200), (245, 244, 234), (245, 244, 234)),
]


def combo_button(x, y):
    rim, top, bottom = COMBO_FACES[y // 16]
    cy = y % 16
    corner = x in (0, 14) and cy in (0, 15)
    if corner:
        return _mix(rim, (255, 255, 255), 0.5) + (255,)
    if x in (0, 14) or cy in (0, 15):
        return rim + (255,)
    return _mix(top, bottom, (cy - 1) / 13) + (255,)


def glyph_strip(frame_w, inside):
    def pixel(x, y):
        ink = GLYPH_INK[x // frame_w]
        return ink + (255,) if inside(x % frame_w, y) else KEY
    return pixel


# A chevron down (look 1 and 2), two pixels thick; the classic look's solid
# triangle; the ellipsis's three dots.
def _chevron(x, y):
    d = y - 1
    return 0 <= d <= 3 and abs(x - 4.5) in (3.5 - d, 2.5 - d) and x < 9


def _triangle(x, y):
    return y <= 3 and abs(x - 4) <= 3 - y


def _dots(x, y):
    return 1 <= y <= 2 and x in (1, 2, 4, 5, 7, 8)


# A folder (tab on the top left) and a page with a folded corner, 12 x 11.
FOLDER = [
    "............",
    ".####.......",
    "#....#......",
    "#.....#####.",
    "###########.",
    "#.........#.",
    "#.........#.",
    "#.........#.",
    "#.........#.",
    "###########.",
    "............",
]
PAGE = [
    ".######.....",
    ".#....##....",
    ".#....#.#...",
    ".#....####..",
    ".#.......#..",
    ".#.#####.#..",
    ".#.......#..",
    ".#.#####.#..",
    ".#.......#..",
    ".#########..",
    "............",
]


def _pattern(rows):
    return lambda x, y: rows[y][x] == "#"


_folder, _page = _pattern(FOLDER), _pattern(PAGE)


PICTURES.update({
    "hostlib/controls/res/xpcombobutton.png": (15, 64, combo_button),
    "hostlib/controls/res/xpcombo.png": (20, 7, glyph_strip(10, _chevron)),
    "hostlib/controls/res/stdcombo.png": (18, 5, glyph_strip(9, _triangle)),
    "hostlib/controls/res/xpellipsis.png": (20, 4, glyph_strip(10, _dots)),
    "hostlib/controls/res/xpdir.png": (24, 11, glyph_strip(12, _folder)),
    "hostlib/controls/res/xpfilename.png": (24, 11, glyph_strip(12, _page)),
})


# ---- Themed form frame. Frame parts hold two cells stacked, the active one
# on top; buttons and glyphs eight square cells: normal, hot, pressed and
# disabled of the active window, then the same of the inactive one.
FRAME_BLUE = [  # active, inactive: (top of the caption, bottom, edge)
    ((61, 149, 255), (0, 78, 229), (0, 25, 207)),
    ((157, 185, 235), (122, 150, 223), (110, 135, 210)),
]


def frame_caption(x, y):
    top, bottom, edge = FRAME_BLUE[y // 28]
    cy = y % 28
    if x in (0, 57) or cy == 27:
        return edge + (255,)
    if cy == 0:
        return _mix(top, (255, 255, 255), 0.5) + (255,)
    t = min(1.0, cy / 10) if cy < 10 else 1.0 - 0.25 * (cy - 10) / 17
    return _mix(top, bottom, t) + (255,)


def frame_side(outer_first):
    def pixel(x, y):
        top, bottom, edge = FRAME_BLUE[y // 32]
        col = x if outer_first else 3 - x
        return (edge if col == 0 else _mix(bottom, top, 0.2 * col)) + (255,)
    return pixel


def frame_bottom(x, y):
    top, bottom, edge = FRAME_BLUE[y // 4]
    cy = y % 4
    return (edge if cy == 3 or x in (0, 49) else _mix(bottom, top, 0.2 * (3 - cy))) + (255,)


BUTTON_FILLS = {  # per state: (light, dark) of the face
    "caption": [((90, 150, 255), (20, 80, 230)), ((130, 180, 255), (50, 110, 245)),
                ((10, 60, 190), (40, 100, 230)), ((120, 150, 215), (100, 130, 205))],
    "close": [((235, 130, 90), (200, 60, 30)), ((250, 160, 120), (225, 85, 50)),
              ((170, 50, 20), (205, 80, 45)), ((200, 150, 140), (180, 130, 120))],
}


def caption_button(kind):
    def pixel(x, y):
        cell = y // 21
        state, active = cell % 4, cell < 4
        light, dark = BUTTON_FILLS[kind][state]
        if not active:
            light, dark = _mix(light, (200, 210, 235), 0.5), _mix(dark, (170, 185, 225), 0.5)
        cy = y % 21
        corner = (x in (0, 20)) and (cy in (0, 20))
        if corner:
            return (0, 0, 0, 0)
        if x in (0, 20) or cy in (0, 20):
            return (255, 255, 255, 255 if active else 170)
        return _mix(light, dark, (x + cy) / 40) + (255,)
    return pixel


def _glyph_close(x, y):
    return abs(x - y) <= 1 or abs(x + y - 10) <= 1


def _glyph_help(x, y):
    return ((y in (1, 2) and 3 <= x <= 7) or (x in (7, 8) and 2 <= y <= 4) or (y in (4, 5) and 5 <= x <= 7)
            or (x in (5, 6) and y == 6) or (x in (5, 6) and y in (8, 9)))


def _glyph_max(x, y):
    return 1 <= x <= 9 and 1 <= y <= 9 and (x in (1, 9) or y in (1, 2, 3, 9))


def _glyph_min(x, y):
    return 1 <= x <= 6 and y in (8, 9)


def _glyph_restore(x, y):
    front = 1 <= x <= 7 and 3 <= y <= 9 and (x in (1, 7) or y in (3, 4, 9))
    back = 3 <= x <= 9 and 1 <= y <= 7 and (x == 9 or y in (1, 2) or (x == 3 and y < 3) or (y == 7 and x > 7))
    return front or back


def caption_glyph(shape):
    def pixel(x, y):
        cell = y // 11
        alpha = 110 if cell % 4 == 3 else (255 if cell < 4 else 200)
        return (255, 255, 255, alpha) if shape(x, y % 11) else (0, 0, 0, 0)
    return pixel


PICTURES.update({
    "hostlib/controls/res/framecaption.png": (58, 56, frame_caption),
    "hostlib/controls/res/frameleft.png": (4, 64, frame_side(True)),
    "hostlib/controls/res/frameright.png": (4, 64, frame_side(False)),
    "hostlib/controls/res/framebottom.png": (50, 8, frame_bottom),
    "hostlib/controls/res/captionbutton.png": (21, 168, caption_button("caption")),
    "hostlib/controls/res/closebutton.png": (21, 168, caption_button("close")),
    "hostlib/controls/res/closebuttonglyph.png": (11, 88, caption_glyph(_glyph_close)),
    "hostlib/controls/res/helpbuttonglyph.png": (11, 88, caption_glyph(_glyph_help)),
    "hostlib/controls/res/maxbuttonglyph.png": (11, 88, caption_glyph(_glyph_max)),
    "hostlib/controls/res/minbuttonglyph.png": (11, 88, caption_glyph(_glyph_min)),
    "hostlib/controls/res/restorebuttonglyph.png": (11, 88, caption_glyph(_glyph_restore)),
})


# The sections panel's design-time outline: an 8 x 8 brush of grey diagonal
# stripes on white, so that a section's edge shows in the designer and nowhere else.
def sections_pattern(x, y):
    return ((128, 128, 128) if (x + y) % 4 < 2 else (255, 255, 255)) + (255,)


PICTURES["hostlib/controls/res/xpsectionspattern.png"] = (8, 8, sections_pattern)


# The application's icon, 32 x 32: a rounded square shading from deep blue to
# teal with a white sine trace across it and an amber probe dot on its crest.
# Drawn at four samples a pixel so that the rim and the trace are smooth; it
# halves cleanly for the 16-pixel places.
def app_icon(x, y):
    import math
    inside = trace = dot = 0
    for sy in (0.25, 0.75):
        for sx in (0.25, 0.75):
            px, py = x + sx, y + sy
            # Rounded square: 1 px margin, corner radius 6.
            cx, cy = min(max(px, 7), 25), min(max(py, 7), 25)
            if (px - cx) ** 2 + (py - cy) ** 2 <= 36:
                inside += 1
                wave = 16 - 7 * math.sin((px - 4) * math.pi / 12)
                if 4 <= px <= 28 and abs(py - wave) <= 1.6:
                    trace += 1
                if (px - 10) ** 2 + (py - 9) ** 2 <= 7.5:
                    dot += 1
    if not inside:
        return (0, 0, 0, 0)
    back = _mix((18, 52, 150), (20, 140, 150), (x + y) / 62)
    colour = _mix(back, (255, 255, 255), trace / 4)
    colour = _mix(colour, (250, 180, 30), dot / 4)
    return colour + (inside * 255 // 4,)


PICTURES["platform/host/res/mainicon.png"] = (32, 32, app_icon)


# The reader warning's information picture: a blue disc with a white "i",
# hard-edged on magenta, the colour the picture's transparency takes away.
def information_picture(x, y):
    cx = cy = 15.5
    if ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 > 14.5:
        return (255, 0, 255, 255)
    dot = ((x - cx) ** 2 + (y - 9) ** 2) ** 0.5 <= 2.3
    stem = 14 <= x <= 17 and 13 <= y <= 24
    foot = 12 <= x <= 19 and 23 <= y <= 24
    serif = 12 <= x <= 14 and y == 13
    if dot or stem or foot or serif:
        return (255, 255, 255, 255)
    shade = round(40 * y / 31)
    return (30 + shade, 90 + shade, 200 + shade // 2, 255)


PICTURES.update({
    "hostlib/client/res/readerwarning_info.png": (32, 32, information_picture),
})


# The icon of a wizard library that carries none: a page with its corner
# folded over, a blue band across it and two text lines, on transparency.
def default_dll_icon(x, y):
    left, right, top, bottom, fold = 6, 25, 2, 29, 7
    if not (left <= x <= right and top <= y <= bottom) or x - (right - fold) > y - top:
        return (0, 0, 0, 0)
    edge = x in (left, right) or y in (top, bottom) or x - (right - fold) == y - top
    if edge or (x == right - fold and y <= top + fold) or (y == top + fold and x >= right - fold):
        return (70, 70, 80, 255)
    if 12 <= y <= 17:
        return (40, 100, 190, 255)
    if y in (21, 24) and left + 3 <= x <= right - 3:
        return (150, 150, 160, 255)
    return (250, 250, 250, 255)


# The wizard probe's own icon: a green disc.
def wizard_probe_icon(x, y):
    inside = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5 <= 13
    return (40, 150, 70, 255) if inside else (0, 0, 0, 0)


PICTURES.update({
    "frontend/server/res/defaultdllicon.png": (32, 32, default_dll_icon),
    "frontend/server/tests/wizardprobe/probeicon.png": (32, 32, wizard_probe_icon),
})


# The form wizards' pictures. The caption band: white turning pale blue to
# the right, with a blue trace through it, a step that settles with a ring.
def formwizard_band(x, y):
    import math
    t = x / 252
    base = _mix((255, 255, 255), (214, 228, 248), t)
    u = (x - 60) / 180
    trace = 52 if u < 0 else 52 - 30 * (1 - math.exp(-4 * u) * math.cos(14 * u))
    d = abs(y - trace)
    if x >= 40 and d < 2.2:
        return _mix((30, 80, 170), base, max(0.0, d - 1.2)) + (255,)
    if y == 60 and x >= 30:
        return _mix((150, 170, 200), base, 0.3) + (255,)
    return base + (255,)


# The welcome and end pages' side pictures: deep blue turning teal down the
# panel, with rings round a point near the top (welcome) or a tick (end).
def formwizard_side(tick):
    def pixel(x, y):
        base = _mix((20, 50, 120), (20, 130, 140), y / 359)
        if tick:
            on = (50 <= x <= 80 and abs((y - 90) - (x - 50)) < 5) or (80 <= x <= 125 and abs((y - 120) + (x - 80) * 1.3) < 5)
            if on:
                return (250, 250, 250, 255)
        else:
            r = ((x - 82) ** 2 + (y - 90) ** 2) ** 0.5
            if r < 60 and abs(r % 20 - 10) < 1.5:
                return _mix((240, 245, 255), base, r / 80) + (255,)
        return base + (255,)
    return pixel


PICTURES.update({
    "wizards/forms/res/formwizard_band.png": (253, 74, formwizard_band),
    "wizards/forms/res/formwizard_welcome.png": (164, 360, formwizard_side(False)),
    "wizards/forms/res/formwizard_end.png": (164, 360, formwizard_side(True)),
})


# The model-wizard chooser's artwork: a family of output curves (a collector
# current rising and levelling off, one curve per base drive) over axes, as
# the welcome page's tall picture on a deep-blue gradient and as the caption
# image at the right of the band, over the band's own background.
def _curve_ink(width, height, box, line=1.1):
    """Coverage in [0, 1] per pixel of the axes and curves drawn in box."""
    x0, y0, x1, y1 = box
    ink = [[0.0] * width for _ in range(height)]

    def stamp(px, py):
        for yy in range(int(py - line) - 1, int(py + line) + 2):
            for xx in range(int(px - line) - 1, int(px + line) + 2):
                if 0 <= xx < width and 0 <= yy < height:
                    d = ((xx + 0.5 - px) ** 2 + (yy + 0.5 - py) ** 2) ** 0.5
                    ink[yy][xx] = max(ink[yy][xx], min(1.0, max(0.0, line - d + 0.5)))

    steps = 4 * (x1 - x0 + y1 - y0)
    for i in range(steps + 1):
        t = i / steps
        stamp(x0, y0 + t * (y1 - y0))  # the current axis
        stamp(x0 + t * (x1 - x0), y1)  # the voltage axis
    for k in (0.3, 0.5, 0.7, 0.9):
        for i in range(steps + 1):
            v = i / steps
            level = k * (1 - 2.718281828 ** (-v / 0.08)) * (1 + 0.08 * v)
            stamp(x0 + v * (x1 - x0), y1 - level * (y1 - y0))
    return ink


def _blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3)) + (255,)


WELCOME_SIZE = (164, 440)
_WELCOME_INK = _curve_ink(*WELCOME_SIZE, (24, 250, 144, 380), line=1.3)


def wizard_welcome(x, y):
    t = y / (WELCOME_SIZE[1] - 1)
    back = _blend((22, 58, 116), (78, 140, 206), t)
    return _blend(back, (236, 244, 255), _WELCOME_INK[y][x])


CAPTION_SIZE = (253, 74)
_CAPTION_INK = _curve_ink(*CAPTION_SIZE, (176, 12, 236, 60), line=0.9)


def wizard_caption(x, y):
    back = wizard_top_back(x, y)
    return _blend(back, (40, 100, 190), _CAPTION_INK[y][x])


PICTURES.update({
    "frontend/server/res/wizardwelcome.png": (*WELCOME_SIZE, wizard_welcome),
    "frontend/server/res/wizardcaption.png": (*CAPTION_SIZE, wizard_caption),
})


if __name__ == "__main__":
    for rel, (w, h, f) in PICTURES.items():
        write_png(os.path.join(ROOT, rel), w, h, f)
        print(rel, file=sys.stderr)
