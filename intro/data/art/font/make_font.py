"""The intro's scroller font: 28 chrome letters, 50 rows high, side by side in font.png.

Each letter is built from outlines defined below (rounded boxes, bars and slanted strokes), filled
at 8x resolution and reduced to pixels, then shaded as ice chrome: a sky gradient down to a white
band, a dark horizon line, a reflected ground gradient below it, a bevel lit from the upper left,
a black outline, a blue drop shadow and a sparkle or two. The space is a black slab.

Writes font.png (indexed, PLTE = IntroPalette) and ../palette/font.txt (entries 192-253).
Run with /usr/bin/python3; `--preview DIR` also writes enlarged previews and a line of text.
"""
import argparse
import math
import sys
from pathlib import Path

from PIL import Image

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "palette"))
sys.path.insert(0, str(HERE.parents[3] / "tools"))  # the art kit
import palette  # noqa: E402
from artkit.coverage import Shape  # noqa: E402
from artkit.ramps import positioned  # noqa: E402
from artkit.vga import eight_bit, save_png  # noqa: E402

# Glyph order and widths (the width is also the scroller's advance).
GLYPHS = (("a", 46), ("b", 35), ("c", 47), ("d", 40), ("e", 44), ("f", 39), ("g", 52), ("h", 42),
          ("i", 25), ("j", 43), ("k", 41), ("l", 49), ("m", 49), ("n", 47), ("o", 30), ("p", 40),
          ("q", 42), ("r", 39), ("s", 38), ("t", 46), ("u", 37), ("v", 38), ("w", 57), ("x", 55),
          ("y", 35), ("z", 48), ("-", 47), (" ", 46))
HEIGHT = 50
SS = 8                       # supersampling of the outlines
CAP_TOP, CAP_H = 3, 43       # letter body: rows 3 to 45
SHADOW = (2, 3)              # drop-shadow offset (right, down)
STEM, BAR = 8.5, 8.0         # vertical and horizontal stroke weights
ROUND, INNER = 8.0, 2.5      # outer and inner corner radii
HORIZON = 0.52               # where the horizon line cuts the letter body (0 top, 1 bottom)

# Widest letter body each shape looks right at; narrower glyph boxes squeeze it.
NATURAL = {"c": 36, "e": 32, "f": 31, "h": 35, "j": 32, "k": 35, "l": 40, "t": 38, "z": 38,
           "a": 38, "n": 38, "g": 40, "-": 28}

# --- palette -----------------------------------------------------------------------------------

SKY, GROUND, SHADE, GLINT, OUTLINE = 192, 216, 232, 244, 0
RAMPS = {
    # first entry, count, keys (position, 6-bit colour)
    "sky": (SKY, 24, [(0.0, (1, 3, 14)), (0.25, (4, 10, 30)), (0.55, (14, 30, 52)),
                      (0.8, (34, 50, 62)), (0.92, (52, 60, 63)), (1.0, (63, 63, 63))]),
    "ground": (GROUND, 16, [(0.0, (3, 1, 10)), (0.3, (12, 6, 26)), (0.6, (26, 18, 44)),
                            (0.85, (42, 38, 58)), (1.0, (58, 56, 63))]),
    "shade": (SHADE, 12, [(0.0, (2, 2, 8)), (0.5, (7, 8, 22)), (1.0, (15, 17, 38))]),
    "glint": (GLINT, 10, [(0.0, (10, 18, 36)), (0.5, (34, 48, 63)), (0.85, (56, 62, 63)),
                          (1.0, (63, 63, 63))]),
}


def font_palette_lines():
    lines = ["# IntroPalette entries 192-253: the colours of the scroller font. INDEX RED GREEN BLUE, "
             "6-bit.", "# Written by font/make_font.py."]
    for name, (first, count, keys) in RAMPS.items():
        lines.append(f"# {name} ramp, dark to light")
        for i, (r, g, b) in enumerate(positioned(keys, count)):
            lines.append(f"{first + i} {r} {g} {b}")
    return "\n".join(lines) + "\n"


# --- outlines ----------------------------------------------------------------------------------

def arc(cx, cy, r, a0, a1, steps=10):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * k / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * k / steps))) for k in range(steps + 1)]


def rounded_box(x0, y0, x1, y1, tl=0.0, tr=0.0, br=0.0, bl=0.0):
    """Corner points of a box with its own radius at each corner (y grows downwards)."""
    pts = []
    pts += arc(x0 + tl, y0 + tl, tl, 180, 270) if tl else [(x0, y0)]
    pts += arc(x1 - tr, y0 + tr, tr, 270, 360) if tr else [(x1, y0)]
    pts += arc(x1 - br, y1 - br, br, 0, 90) if br else [(x1, y1)]
    pts += arc(x0 + bl, y1 - bl, bl, 90, 180) if bl else [(x0, y1)]
    return pts


class Pen(Shape):
    """Fills and cuts shapes on a supersampled canvas the size of one glyph; units are pixels."""

    def __init__(self, width):
        super().__init__(width, HEIGHT, supersample=SS)

    def poly(self, pts, cut=False):
        self.polygon(pts, fill=0 if cut else 255)

    def box(self, x0, y0, x1, y1, tl=0.0, tr=0.0, br=0.0, bl=0.0, cut=False):
        self.poly(rounded_box(x0, y0, x1, y1, tl, tr, br, bl), cut)

    def stroke(self, p0, p1, thick, cut=False):
        """A slanted bar between two points, cut flat at both ends, `thick` wide across rows."""
        (x0, y0), (x1, y1) = p0, p1
        h = thick / 2
        self.poly([(x0 - h, y0), (x0 + h, y0), (x1 + h, y1), (x1 - h, y1)], cut)

    def mask(self):
        small = self.coverage()
        return [[small.getpixel((x, y)) >= 128 for x in range(self.w)] for y in range(HEIGHT)]


class Box:
    def __init__(self, x0, y0, x1, y1):
        self.x0, self.y0, self.x1, self.y1 = x0, y0, x1, y1
        self.w, self.h = x1 - x0, y1 - y0
        self.cx, self.my = (x0 + x1) / 2, (y0 + y1) / 2


S, B, R, r = STEM, BAR, ROUND, INNER


def letter_a(p, b):
    cross = b.my + 1
    p.box(b.x0, b.y0, b.x1, b.y1, tl=R * 1.6, tr=R * 1.6, bl=1, br=1)
    p.box(b.x0 + S, b.y0 + B, b.x1 - S, cross - B / 2, tl=r * 2, tr=r * 2, cut=True)
    p.box(b.x0 + S, cross + B / 2, b.x1 - S, b.y1 + 1, cut=True)


def letter_b(p, b):
    p.box(b.x0, b.y0, b.x1 - 2, b.my + B / 2, tl=1, tr=R, br=R * 0.6)
    p.box(b.x0, b.my - B / 2, b.x1, b.y1, tr=R * 0.6, br=R, bl=1)
    p.box(b.x0 + S, b.y0 + B, b.x1 - 2 - S, b.my - B / 2, tr=r, br=r, cut=True)
    p.box(b.x0 + S, b.my + B / 2, b.x1 - S, b.y1 - B, tr=r, br=r, cut=True)


def letter_c(p, b):
    p.box(b.x0, b.y0, b.x1, b.y1, R * 1.4, R, R, R * 1.4)
    p.box(b.x0 + S, b.y0 + B, b.x1 - S, b.y1 - B, r, r, r, r, cut=True)
    p.box(b.x1 - S - 1, b.y0 + B + 4, b.x1 + 1, b.y1 - B - 4, cut=True)


def letter_d(p, b):
    p.box(b.x0, b.y0, b.x1, b.y1, tl=1, tr=R * 1.8, br=R * 1.8, bl=1)
    p.box(b.x0 + S, b.y0 + B, b.x1 - S, b.y1 - B, tr=r * 2.4, br=r * 2.4, cut=True)


def letter_e(p, b):
    p.box(b.x0, b.y0, b.x1, b.y1, tl=R * 1.2, tr=1, br=1, bl=R * 1.2)
    p.box(b.x0 + S, b.y0 + B, b.x1 + 1, b.my - B / 2, tl=r, bl=r, cut=True)
    p.box(b.x0 + S, b.my + B / 2, b.x1 + 1, b.y1 - B, tl=r, bl=r, cut=True)
    p.box(b.x1 - 5, b.my - B / 2 - 1, b.x1 + 1, b.my + B / 2 + 1, cut=True)


def letter_f(p, b):
    p.box(b.x0, b.y0, b.x1, b.y1, tl=R * 1.2, tr=1, bl=1)
    p.box(b.x0 + S, b.y0 + B, b.x1 + 1, b.my - B / 2, tl=r, bl=r, cut=True)
    p.box(b.x0 + S, b.my + B / 2, b.x1 + 1, b.y1 + 1, tl=r, cut=True)
    p.box(b.x1 - 6, b.my - B / 2 - 1, b.x1 + 1, b.my + B / 2 + 1, cut=True)


def letter_g(p, b):
    p.box(b.x0, b.y0, b.x1, b.y1, R * 1.4, R, R * 1.2, R * 1.4)
    p.box(b.x0 + S, b.y0 + B, b.x1 - S, b.y1 - B, r, r, r, r, cut=True)
    p.box(b.x1 - S - 1, b.y0 + B + 3, b.x1 + 1, b.my - 1, cut=True)
    p.box(b.x0 + b.w * 0.5, b.my - 1, b.x1, b.my + B - 2, tl=1.5, bl=1.5)


def letter_h(p, b):
    p.box(b.x0, b.y0, b.x0 + S, b.y1, 1.5, 1.5, 1.5, 1.5)
    p.box(b.x1 - S, b.y0, b.x1, b.y1, 1.5, 1.5, 1.5, 1.5)
    p.box(b.x0 + 1, b.my - B / 2, b.x1 - 1, b.my + B / 2)


def letter_i(p, b):
    p.box(b.x0, b.y0, b.x1, b.y0 + B - 1, 2, 2, 1, 1)
    p.box(b.x0, b.y1 - B + 1, b.x1, b.y1, 1, 1, 2, 2)
    p.box(b.cx - S / 2 - 0.5, b.y0 + 1, b.cx + S / 2 + 0.5, b.y1 - 1)


def letter_j(p, b):
    p.box(b.x0, b.y0 + b.h * 0.45, b.x1, b.y1, br=R * 1.6, bl=R * 1.6)
    p.box(b.x0 + S, b.y0, b.x1 - S, b.y1 - B, bl=r * 2, br=r * 2, cut=True)
    p.box(b.x1 - S, b.y0, b.x1, b.y1 - R, 1.5, 1.5)
    p.box(b.x0 + b.w * 0.3, b.y0, b.x1, b.y0 + B - 1, tl=2, bl=2, tr=1.5)


def letter_k(p, b):
    t = S * 1.35
    p.box(b.x0, b.y0, b.x0 + S, b.y1, 1.5, 1.5, 1.5, 1.5)
    p.stroke((b.x0 + S + t / 2 - 2, b.my + 4), (b.x1 - t / 2, b.y0), t)
    p.stroke((b.x0 + S + t / 2 + 1, b.my - 3), (b.x1 - t / 2, b.y1), t)
    p.box(b.x0 + S - 2, b.my - B / 2, b.x0 + S + 6, b.my + B / 2)


def letter_l(p, b):
    p.box(b.x0, b.y0, b.x1, b.y1, tl=1.5, bl=R * 1.2, br=1.5, tr=0)
    p.box(b.x0 + S, b.y0 - 1, b.x1 + 1, b.y1 - B, bl=r, cut=True)


def letter_m(p, b):
    t = S * 1.3
    p.box(b.x0, b.y0, b.x0 + S, b.y1, tl=2, bl=1.5, br=1.5)
    p.box(b.x1 - S, b.y0, b.x1, b.y1, tr=2, bl=1.5, br=1.5)
    p.stroke((b.x0 + t / 2, b.y0), (b.cx, b.y0 + b.h * 0.66), t)
    p.stroke((b.x1 - t / 2, b.y0), (b.cx, b.y0 + b.h * 0.66), t)


def letter_n(p, b):
    t = S * 1.3
    p.box(b.x0, b.y0, b.x0 + S, b.y1, tl=2, bl=1.5, br=1.5)
    p.box(b.x1 - S, b.y0, b.x1, b.y1, tr=1.5, br=2, tl=1.5)
    p.stroke((b.x0 + t / 2, b.y0), (b.x1 - t / 2, b.y1), t)


def letter_o(p, b):
    p.box(b.x0, b.y0, b.x1, b.y1, R * 1.5, R * 1.5, R * 1.5, R * 1.5)
    p.box(b.x0 + S - 1.5, b.y0 + B, b.x1 - S + 1.5, b.y1 - B, r * 1.6, r * 1.6, r * 1.6, r * 1.6, cut=True)


def letter_p(p, b):
    bowl = b.my + B / 2 + 1
    p.box(b.x0, b.y0, b.x1, bowl, tl=1.5, tr=R * 1.2, br=R * 1.2)
    p.box(b.x0, b.y0, b.x0 + S, b.y1, tl=1.5, bl=1.5, br=1.5)
    p.box(b.x0 + S, b.y0 + B, b.x1 - S, bowl - B, tr=r, br=r, cut=True)


def letter_q(p, b):
    t = S * 1.2
    p.box(b.x0, b.y0, b.x1, b.y1 - 1, R * 1.2, R * 1.2, R * 1.2, R * 1.2)
    p.box(b.x0 + S, b.y0 + B, b.x1 - S, b.y1 - 1 - B, r, r, r, r, cut=True)
    p.stroke((b.cx + 1, b.y1 - B - 9), (b.x1 - t / 2 + 1, b.y1 + 1), t + 3, cut=True)
    p.stroke((b.cx + 1, b.y1 - B - 8), (b.x1 - t / 2 + 1, b.y1 + 1), t)


def letter_r(p, b):
    t = S * 1.3
    bowl = b.my + B / 2
    p.box(b.x0, b.y0, b.x1, bowl, tl=1.5, tr=R * 1.2, br=R * 1.2)
    p.box(b.x0, b.y0, b.x0 + S, b.y1, tl=1.5, bl=1.5, br=1.5)
    p.box(b.x0 + S, b.y0 + B, b.x1 - S, bowl - B, tr=r, br=r, cut=True)
    p.stroke((b.x1 - t / 2 - b.w * 0.3, bowl - 2), (b.x1 - t / 2, b.y1), t)


def letter_s(p, b):
    top, low = b.my - B / 2, b.my + B / 2
    p.box(b.x0, b.y0, b.x1, low, tl=R * 1.2, tr=R, bl=R * 0.9)
    p.box(b.x0 + S, b.y0 + B, b.x1 - S, top, tl=r, bl=r, tr=r, cut=True)
    p.box(b.x1 - S - 1, b.y0 + B + 3, b.x1 + 1, top, cut=True)
    p.box(b.x0, top, b.x1, b.y1, tr=R * 0.9, br=R * 1.2, bl=R)
    p.box(b.x0 + S, low, b.x1 - S, b.y1 - B, tr=r, br=r, bl=r, cut=True)
    p.box(b.x0 - 1, low, b.x0 + S + 1, b.y1 - B - 3, cut=True)


def letter_t(p, b):
    p.box(b.x0, b.y0, b.x1, b.y0 + B, 2, 2, 1.5, 1.5)
    p.box(b.cx - S / 2 - 0.5, b.y0 + 1, b.cx + S / 2 + 0.5, b.y1, bl=1.5, br=1.5)


def letter_u(p, b):
    p.box(b.x0, b.y0, b.x1, b.y1, tl=1.5, tr=1.5, br=R * 1.5, bl=R * 1.5)
    p.box(b.x0 + S, b.y0 - 1, b.x1 - S, b.y1 - B, bl=r * 2, br=r * 2, cut=True)


def letter_v(p, b):
    t = S * 1.3
    p.stroke((b.x0 + t / 2, b.y0), (b.cx - 1.5, b.y1), t)
    p.stroke((b.x1 - t / 2, b.y0), (b.cx + 1.5, b.y1), t)


def letter_w(p, b):
    t = S * 1.25
    q = b.w / 4
    p.stroke((b.x0 + t / 2, b.y0), (b.x0 + q + 1, b.y1), t)
    p.stroke((b.cx - 0.5, b.y0 + b.h * 0.3), (b.x0 + q + 1, b.y1), t)
    p.stroke((b.cx + 0.5, b.y0 + b.h * 0.3), (b.x1 - q - 1, b.y1), t)
    p.stroke((b.x1 - t / 2, b.y0), (b.x1 - q - 1, b.y1), t)
    p.box(b.cx - t / 2 - 0.5, b.y0 + b.h * 0.3, b.cx + t / 2 + 0.5, b.y0 + b.h * 0.45)


def letter_x(p, b):
    t = S * 1.4
    p.stroke((b.x0 + t / 2, b.y0), (b.x1 - t / 2, b.y1), t)
    p.stroke((b.x1 - t / 2, b.y0), (b.x0 + t / 2, b.y1), t)


def letter_y(p, b):
    t = S * 1.3
    join = b.y0 + b.h * 0.55
    p.stroke((b.x0 + t / 2, b.y0), (b.cx, join), t)
    p.stroke((b.x1 - t / 2, b.y0), (b.cx, join), t)
    p.box(b.cx - S / 2 - 0.5, join - 3, b.cx + S / 2 + 0.5, b.y1, bl=1.5, br=1.5)


def letter_z(p, b):
    t = S * 1.5
    p.box(b.x0, b.y0, b.x1, b.y0 + B, 2, 1.5, 1, 1)
    p.box(b.x0, b.y1 - B, b.x1, b.y1, 1, 1, 1.5, 2)
    p.stroke((b.x1 - t / 2, b.y0 + B - 1), (b.x0 + t / 2, b.y1 - B + 1), t)


def letter_hyphen(p, b):
    p.box(b.x0, b.my - B / 2 - 0.5, b.x1, b.my + B / 2 + 0.5, 2.5, 2.5, 2.5, 2.5)


SHAPES = {c: globals()[f"letter_{c}"] for c in "abcdefghijklmnopqrstuvwxyz"}
SHAPES["-"] = letter_hyphen


# --- shading -----------------------------------------------------------------------------------

def body_mask(ch, width):
    """Pixel mask of one letter body, centred so that body, outline and shadow fit the glyph."""
    room = width - 2 - SHADOW[0] - 2          # outline on both sides, shadow, 1 px gap each side
    bw = min(room, NATURAL.get(ch, room))
    left = 2 + (room - bw) // 2
    pen = Pen(width)
    SHAPES[ch](pen, Box(left, CAP_TOP, left + bw, CAP_TOP + CAP_H))
    return pen.mask()


def chrome_colour(mask, x, y, top, bottom):
    """Ramp entry of a body pixel: sky above the horizon, ground below it, bevelled edges.
    `top` and `bottom` are the first and last rows that the gradient spans."""
    def inside(dx, dy):
        xx, yy = x + dx, y + dy
        return 0 <= yy < HEIGHT and 0 <= xx < len(mask[0]) and mask[yy][xx]

    light = 0
    if not inside(0, -1):
        light += 5
    elif not inside(0, -2):
        light += 2
    if not inside(-1, 0):
        light += 2
    if not inside(0, 1):
        light -= 5
    elif not inside(0, 2):
        light -= 2
    if not inside(1, 0):
        light -= 3
    elif not inside(2, 0):
        light -= 1

    horizon = top + round(HORIZON * (bottom - top + 1))
    if y < horizon:
        t = (y - top) / max(1, horizon - 1 - top)
        level = 5 + 18 * t ** 1.25 + light
        return SKY + max(0, min(23, round(level)))
    if y == horizon:
        return GROUND + max(0, min(3, 1 + light // 3))
    t = (y - horizon - 1) / max(1, bottom - 1 - horizon)
    level = 3 + 10 * t ** 0.9 + light * 0.7
    return GROUND + max(0, min(15, round(level)))


# Letters that carry a second, smaller glint at the right end of their white band.
SECOND_GLINT = set("aceghosuw")


def sparkle_points(ch, mask, top, bottom):
    """Where the glints sit (x, y, size): the body's upper-left corner and, on some letters, the
    right end of the bright band just above the horizon."""
    cells = [(x, y) for y, row in enumerate(mask) for x, v in enumerate(row) if v]
    corner = min(cells, key=lambda c: (c[0] + c[1], c[1]))
    points = [(corner[0] + 1, corner[1] + 1, 3)]
    if ch in SECOND_GLINT:
        band = top + round(HORIZON * (bottom - top + 1)) - 2
        right = max(x for x, y in cells if y == band)
        points.append((right - 1, band, 2))
    return points


def draw_glint(pixels, x, y, size):
    width = len(pixels[0])
    marks = [((0, 0), 9)]
    for d in range(1, size + 1):
        tone = max(0, 8 - 3 * d)
        marks += [((d, 0), tone), ((-d, 0), tone), ((0, d), tone), ((0, -d), tone)]
    marks += [((1, 1), 3), ((-1, -1), 3), ((1, -1), 3), ((-1, 1), 3)]
    for (dx, dy), tone in marks:
        xx, yy = x + dx, y + dy
        if 2 <= yy < HEIGHT and 0 <= xx < width:
            old = pixels[yy][xx]
            if not (GLINT <= old < GLINT + 10 and old - GLINT >= tone):
                pixels[yy][xx] = GLINT + tone


def render_letter(ch, width):
    mask = body_mask(ch, width)
    T = palette.TRANSPARENT
    pixels = [[T] * width for _ in range(HEIGHT)]
    ring = [[False] * width for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        for x in range(width):
            if not mask[y][x] and any(0 <= y + dy < HEIGHT and 0 <= x + dx < width and mask[y + dy][x + dx]
                                      for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                ring[y][x] = True
    rows = [y for y in range(HEIGHT) if any(mask[y])]
    top, bottom = (rows[0], rows[-1]) if ch == "-" else (CAP_TOP, CAP_TOP + CAP_H - 1)
    sx, sy = SHADOW
    for y in range(HEIGHT):
        for x in range(width):
            if mask[y][x]:
                pixels[y][x] = chrome_colour(mask, x, y, top, bottom)
            elif ring[y][x]:
                pixels[y][x] = OUTLINE
            else:
                ox, oy = x - sx, y - sy
                if 0 <= ox < width and 0 <= oy < HEIGHT and (mask[oy][ox] or ring[oy][ox]):
                    t = (y - CAP_TOP) / (CAP_H + 4)
                    pixels[y][x] = SHADE + max(0, min(11, round(11 - 7 * t)))
    for gx, gy, size in sparkle_points(ch, mask, top, bottom):
        draw_glint(pixels, gx, gy, size)
    for y in range(2):
        pixels[y] = [T] * width
    return pixels


def render_space(width):
    """The space: a rounded slab in colour 0, invisible on the black strip."""
    pen = Pen(width)
    pen.box(3, CAP_TOP + 2, width - 3, CAP_TOP + CAP_H - 2, 6, 6, 6, 6)
    mask = pen.mask()
    return [[0 if mask[y][x] else palette.TRANSPARENT for x in range(width)] for y in range(HEIGHT)]


def check_glyph(ch, pixels):
    """The rules the intro relies on: clear top rows, font colours only, a colour-0 space."""
    T = palette.TRANSPARENT
    used = {v for row in pixels for v in row}
    if any(v != T for row in pixels[:2] for v in row):
        raise ValueError(f"glyph {ch!r}: its top two rows must be transparent")
    allowed = {0, T} if ch == " " else {0, T} | set(range(192, 254))
    if not used <= allowed or used == {T}:
        raise ValueError(f"glyph {ch!r}: colours {sorted(used - allowed)} outside the font's entries")


def render_sheet():
    total = sum(w for _, w in GLYPHS)
    sheet = Image.new("P", (total, HEIGHT), palette.TRANSPARENT)
    x0 = 0
    for ch, width in GLYPHS:
        pixels = render_space(width) if ch == " " else render_letter(ch, width)
        check_glyph(ch, pixels)
        for y in range(HEIGHT):
            for x in range(width):
                sheet.putpixel((x0 + x, y), pixels[y][x])
        x0 += width
    return sheet


# --- previews ----------------------------------------------------------------------------------

def write_previews(sheet, pal, out):
    out.mkdir(parents=True, exist_ok=True)
    rgb = sheet.convert("RGB")
    rgb.save(out / "sheet_1x.png")
    rgb.resize((rgb.width * 3, rgb.height * 3), Image.NEAREST).save(out / "sheet_3x.png")
    offsets, x = {}, 0
    for ch, width in GLYPHS:
        offsets[ch] = (x, width)
        x += width
    key = tuple(eight_bit(v) for v in pal[palette.TRANSPARENT])
    for name, text in (("line", "merry christmas"), ("line2", "snowdrift - the xmas issue"),
                       ("line3", "jolly quick foxes vow happy zeal"), ("line4", "greetings to all")):
        line = Image.new("RGB", (sum(offsets[c][1] for c in text), HEIGHT), (0, 0, 0))
        x = 0
        for c in text:
            gx, gw = offsets[c]
            for yy in range(HEIGHT):
                for xx in range(gw):
                    px = rgb.getpixel((gx + xx, yy))
                    if px != key:
                        line.putpixel((x + xx, yy), px)
            x += gw
        line.save(out / f"{name}_1x.png")
        line.resize((line.width * 2, line.height * 2), Image.NEAREST).save(out / f"{name}_2x.png")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--preview", type=Path, help="also write enlarged previews into this directory")
    args = ap.parse_args()
    (HERE.parent / "palette" / "font.txt").write_text(font_palette_lines())
    pal = palette.load_intro_palette()
    sheet = render_sheet()
    save_png(sheet, HERE / "font.png", pal)
    if args.preview:
        write_previews(sheet, pal, args.preview)


if __name__ == "__main__":
    main()
