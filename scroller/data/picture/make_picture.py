#!/usr/bin/python3
"""Draws the scroller's picture, picture.png: Christmas night in a snowed-in hamlet under an aurora.

320 x 200, 256 colours, indexed; the PNG palette holds 6-bit VGA values v stored as
(v << 2) | (v >> 4). The palette is laid out for the engine's colour cycling and mask colours
(see palette_layout.py and README.md): the aurora, the lamps, the stars and the falling snow
each own a range that the engine rotates; the foreground objects are drawn only in the eight
mask entries so that the scrolling text passes behind them.

Deterministic: no clock, no system random source; the same file every run.

    make_picture.py [OUTPUT.png]        (default: picture.png beside this script)
"""
import math
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools"))  # the art kit
from artkit import cottage  # noqa: E402
from artkit.canvas import Canvas  # noqa: E402
from artkit.dither import bayer8  # noqa: E402
from artkit.fir import FirStyle, fir_shape, paint_fir  # noqa: E402
from artkit.lcg import Lcg  # noqa: E402
from artkit.maths import clamp, lerp, smoothstep  # noqa: E402
from artkit.noise import fbm, hash2, value_noise  # noqa: E402
from artkit.ramps import Ramp, gradient  # noqa: E402
from artkit.scenery import snow_bank, tree_line, twig_arms  # noqa: E402
from artkit.shapes import in_polygon  # noqa: E402
from artkit.vga import STANDARD, mix, save_png  # noqa: E402
import palette_layout as layout  # noqa: E402

W, H = 320, 200

# --- palette -----------------------------------------------------------------

PALETTE = [(0, 0, 0)] * 256
PALETTE[0:16] = STANDARD


def fill(first, colours):
    PALETTE[first:first + len(colours)] = colours


fill(layout.AURORA[0], layout.aurora_colours())
fill(layout.LAMPS[0], layout.LAMP_COLOURS)
fill(layout.STARS[0], layout.STAR_COLOURS)
fill(layout.SNOW[0], [layout.SKY_FLAT] * 14 + [layout.SNOW_TRAIL, layout.SNOW_FLAKE])
_a, _b, _c, _single = layout.text_colours()
fill(layout.TEXT_A[0], _a)
fill(layout.TEXT_B[0], _b)
fill(layout.TEXT_C[0], _c)
fill(layout.TEXT_SINGLE, _single)
for _name, (_index, _rgb) in layout.MASK_COLOURS.items():
    PALETTE[_index] = _rgb
MASK = {name: index for name, (index, _) in layout.MASK_COLOURS.items()}
WHITE = layout.PICTURE_MORE[1]
PALETTE[WHITE] = (63, 63, 63)

# The picture's own entries: 160-239, then 248-255.
_FREE = list(range(layout.PICTURE[0], layout.PICTURE[1] + 1)) + list(
    range(layout.PICTURE_MORE[0], layout.PICTURE_MORE[1]))


def ramp(colours):
    """The next consecutive entries of the picture's own colours, given these colours."""
    # A ramp is contiguous: one that does not fit before the mask entries starts after them.
    if _FREE[0] < layout.MASK[0] and _FREE[0] + len(colours) > layout.MASK[0]:
        del _FREE[:_FREE.index(layout.PICTURE_MORE[0])]
    first = _FREE[0]
    for i, rgb in enumerate(colours):
        entry = _FREE.pop(0)
        assert entry == first + i, "a ramp must not straddle the mask entries"
        PALETTE[entry] = rgb
    return Ramp(first, len(colours))


SKY = ramp([(0, 1, 6), layout.SKY_FLAT, (2, 4, 13), (4, 7, 17), (7, 10, 21), (10, 14, 26)])
SKY_FLAT = SKY.at(1)
SNOW = ramp(gradient([(3, 4, 12), (7, 9, 20), (13, 16, 30), (22, 26, 40), (33, 37, 50), (45, 49, 58),
                      (55, 58, 62), (63, 63, 63)], 18))
FIR = ramp(gradient([(0, 2, 4), (1, 5, 7), (2, 9, 10), (4, 14, 13), (7, 19, 16), (11, 25, 19), (16, 31, 22),
                     (22, 37, 26)], 8))
WOOD = ramp(gradient([(6, 3, 3), (12, 6, 4), (19, 10, 6), (27, 15, 8), (35, 21, 11), (43, 28, 15)], 6))
GLOW = ramp(gradient([(24, 9, 2), (40, 17, 3), (54, 28, 6), (62, 40, 12), (63, 50, 22), (63, 57, 34),
                      (63, 61, 46), (63, 63, 56)], 8))
STONE = ramp(gradient([(5, 5, 10), (10, 10, 16), (17, 17, 23), (25, 25, 31), (34, 34, 39), (44, 44, 48)], 6))
RED = ramp(gradient([(10, 1, 3), (20, 2, 5), (32, 4, 7), (43, 8, 9), (52, 14, 12), (60, 26, 20),
                     (63, 40, 32)], 7))
GOLD = ramp(gradient([(20, 8, 2), (36, 18, 3), (50, 32, 6), (60, 46, 12), (63, 56, 26), (63, 62, 44)], 6))
WARM_SNOW = ramp(gradient([(24, 22, 34), (36, 32, 40), (47, 41, 42), (55, 49, 45), (61, 56, 49),
                           (63, 62, 56)], 6))
STAR_STILL = ramp([(11, 12, 21), (20, 21, 32)])
HALO = ramp([(5, 5, 13), (10, 9, 16), (18, 15, 19)])   # lamp light in the night air
INK = ramp([(0, 0, 2), (2, 2, 6), (4, 4, 10), (7, 7, 15)])
ICE = ramp(gradient([(3, 6, 16), (7, 12, 24), (12, 19, 32), (19, 28, 41), (29, 38, 50), (44, 52, 59),
                     (60, 63, 63)], 7))


# --- the scene ---------------------------------------------------------------
#
# Depth, back to front: the night sky with its aurora and stars, a mountain range, a wooded
# ridge with a chapel, the hamlet (a red cottage with lights on its eaves and a lit Christmas
# tree), the snowfield with its path, and in front of the band where the text runs the masked
# objects: a big fir on the left, a street lamp, a picket fence and a snowman on the right.

HORIZON = 124


def mountain_top(x):
    peaks = [(-20, 104, 0.55), (30, 96, 0.62), (78, 101, 0.5), (128, 93, 0.58), (176, 99, 0.52), (222, 92, 0.6),
             (268, 98, 0.55), (318, 94, 0.6), (360, 100, 0.5)]
    best = 999.0
    for px, py, s in peaks:
        d = abs(x - px)
        rough = 2.2 * (fbm(x * 0.18, py * 0.1, seed=px + 400, octaves=2) - 0.5) * min(1.0, d / 5)
        best = min(best, py + s * d + rough)
    return best


def ridge_top(x):
    """The wooded ridge in front of the mountains, where the chapel stands."""
    return 117 + 3.0 * math.sin(x * 0.021 + 0.4) + 1.6 * math.sin(x * 0.057 + 1.9) + 0.6 * math.sin(x * 0.17)


def field_top(x):
    return 130 + 2.2 * math.sin(x * 0.016 + 2.2) + 1.0 * math.sin(x * 0.05 + 0.7)


def draw_sky(cv):
    """The flat night sky: a darker zenith dithered into it at the top, a lighter haze
    dithered in above the mountains."""
    for y in range(HORIZON + 4):
        for x in range(W):
            if y < 14:
                cv.put(x, y, SKY.at(0) if bayer8(x, y) < 0.7 * (1 - y / 14) else SKY_FLAT)
            elif y > 86:
                cv.put(x, y, SKY.pick(0.2 + 0.8 * smoothstep(86, HORIZON, y) ** 1.2, x, y, hard=1.6))
            else:
                cv.put(x, y, SKY_FLAT)


# The aurora: two curtains hanging from wavy lower edges, drawn as dithered rays. Each pixel's
# entry is its place along the curtain, so rotating 16-31 runs the bright crest along it.

def curtain_front(x):
    edge = 64 - 0.085 * x + 6.0 * math.sin(x * 0.024 + 0.8) + 2.5 * math.sin(x * 0.071 + 2.1)
    height = 30 + 10 * fbm(x * 0.02, 1.0, seed=11, octaves=2)
    return edge, height, 1.0


def curtain_back(x):
    edge = 30 + 0.04 * x + 6.0 * math.sin(x * 0.019 + 3.1) + 2.0 * math.sin(x * 0.083)
    height = 20 + 8 * fbm(x * 0.03, 5.0, seed=12, octaves=2)
    fade = smoothstep(70, 150, x) * (1 - 0.3 * smoothstep(260, 320, x))
    return edge, height, 0.62 * fade


def aurora_at(x, y):
    """(coverage 0..1, phase) of the aurora at a pixel: solid rays rising from the lower edge,
    each to its own height, then thinning out into the sky."""
    best = (0.0, 0.0)
    for k, curtain in enumerate((curtain_back, curtain_front)):
        edge, height, strength = curtain(x + 0.5)
        if strength <= 0:
            continue
        # Rays lean a little: follow them down to the edge.
        lean = x + 0.22 * (edge - y)
        t = (edge - (y + 0.5)) / height
        if t < -0.2 or t > 1.3:
            continue
        ray = value_noise(lean * 0.33, k * 9.0, seed=21 + k) * 0.7 + 0.3 * value_noise(lean * 0.07, k, seed=25)
        solid = strength * (0.15 + 0.75 * ray ** 1.5)
        if t < 0:
            cover = 1.0 if t * height > -1.0 and ray > 0.35 else 0.0
        elif t < solid:
            cover = 1.0
        else:
            cover = strength * 0.75 * math.exp(-(t - solid) * 5.0) * (0.4 + 0.6 * ray)
        if cover > best[0]:
            phase = lean / 3.0 + 2.5 * fbm(lean * 0.03, k * 3.0, seed=30, octaves=2) + k * 5
            best = (cover, phase)
    return best


def draw_aurora(cv):
    first = layout.AURORA[0]
    for y in range(0, 80):
        for x in range(W):
            s, phase = aurora_at(x, y)
            if s > bayer8(x, y):
                cv.put(x, y, first + int(math.floor(phase)) % 16)


def draw_stars(cv):
    rng = Lcg(1224)
    first = layout.STARS[0]
    placed = 0
    tries = 0
    while placed < 150 and tries < 5000:
        tries += 1
        x = rng.below(W)
        y = int((rng.below(1000) / 1000.0) ** 1.35 * 100)
        kind = rng.below(100)
        phase = rng.below(8)
        if cv.get(x, y) != SKY_FLAT:
            continue
        if any(cv.get(x + dx, y + dy) != SKY_FLAT for dx in (-2, 0, 2) for dy in (-2, 0, 2)):
            continue
        placed += 1
        if kind < 25:
            cv.put(x, y, STAR_STILL.at(rng.below(2)))      # faint dust between the twinkling ones
        elif kind < 88:
            cv.put(x, y, first + phase)
        else:
            cv.put(x, y, first + phase)
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                cv.put(x + dx, y + dy, STAR_STILL.at(1))
            if kind >= 96:
                for dx, dy in ((2, 0), (-2, 0), (0, 2), (0, -2)):
                    cv.put(x + dx, y + dy, STAR_STILL.at(0))


def draw_mountains(cv):
    for x in range(W):
        top = mountain_top(x + 0.5)
        left = mountain_top(x - 0.5)
        right = mountain_top(x + 1.5)
        for y in range(int(top) - 1, HORIZON + 2):
            a = clamp(y + 1 - top)
            if a <= 0:
                continue
            depth = y - top
            # Lit from the aurora above and to the left: faces falling to the right are lit.
            slope = (right - left) * 0.5
            lit = 0.52 if slope > 0 else 0.25
            g = fbm(x * 0.35 - depth * 0.25 * (1 if slope > 0 else -1), depth * 0.06, seed=44, octaves=2)
            v = lit - 0.16 * smoothstep(0.52, 0.72, g)
            if depth < 1.2 and slope > 0:
                v += 0.08
            haze = smoothstep(6, 26, depth)
            v = lerp(v, 0.33, haze * 0.7)     # haze in the valleys
            c = SNOW.pick(v, x, y, hard=1.8)
            if g > 0.70 and 2 < depth < 16 and haze < 0.5:
                c = STONE.at(2 if slope > 0 else 1)            # bare rock where the snow cannot lie
            if a < 1:
                c = mix(PALETTE, c, cv.get(x, y), a, SKY.indices + SNOW.indices[:8])
            cv.put(x, y, c)


def draw_ridge(cv):
    for x in range(W):
        top = ridge_top(x + 0.5)
        for y in range(int(top) - 1, 140):
            a = clamp(y + 1 - top)
            if a <= 0:
                continue
            v = 0.50 - 0.012 * (y - top) + 0.06 * (fbm(x * 0.05, y * 0.1, seed=51, octaves=2) - 0.5)
            c = SNOW.pick(v, x, y, hard=1.6)
            if a < 1:
                c = mix(PALETTE, c, cv.get(x, y), a, SKY.indices + SNOW.indices)
            cv.put(x, y, c)
    # A dark line of small firs along the crest.
    for x, h, base in tree_line(Lcg(81), 1.0, W, ridge_top, (5, 11), (1.5, 4.0), (2.0, 6.0), (10, 22), 6):
        w = h * 0.30
        for y in range(int(base - h), int(base) + 1):
            t = (y + 0.5 - (base - h)) / h
            for px in range(int(x - w - 1), int(x + w + 2)):
                d = px + 0.5 - x
                half = w * t * (0.85 + 0.3 * ((y + int(x)) % 3 == 0))
                if abs(d) < half and y < base:
                    if t < 0.3 or ((y - int(base - h)) % 3 == 0 and d > 0 and abs(d) > half - 1.5):
                        cv.put(px, y, SNOW.at(8 if d > 0 else 6))
                    else:
                        cv.put(px, y, FIR.at(1 if d < 0 else 2))


def draw_chapel(cv, cx, base):
    """A small white chapel on the ridge: nave, a tower with a spire, lit arched windows."""
    nave = (cx - 4, base - 13, cx + 22, base)
    roof_top = base - 20
    tower = (cx - 10, base - 26, cx - 2, base)
    spire_top = base - 42
    # Nave walls: pale, the front (left) face in shade.
    for y in range(nave[1], nave[3]):
        for x in range(nave[0], nave[2]):
            v = 0.55 + 0.04 * ((x - nave[0]) / (nave[2] - nave[0])) - (0.1 if y == nave[1] else 0)
            cv.put(x, y, SNOW.pick(v, x, y))
    # Nave roof, snow-covered, a dark eave line.
    for y in range(roof_top, nave[1] + 1):
        t = (y - roof_top) / (nave[1] - roof_top)
        for x in range(nave[0] - 1, nave[2] + 2):
            inset = (1 - t) * 3
            if nave[0] - 1 + inset <= x < nave[2] + 1 - inset:
                cv.put(x, y, SNOW.at(16 if y < nave[1] else 9))
    for x in range(nave[0], nave[2] + 1):
        cv.put(x, nave[1] + 1, STONE.at(1))
    # Tower.
    for y in range(tower[1], tower[3]):
        for x in range(tower[0], tower[2]):
            v = 0.50 if x < tower[0] + 3 else 0.64
            cv.put(x, y, SNOW.pick(v, x, y))
    for x in range(tower[0] - 1, tower[2] + 1):
        cv.put(x, tower[1], SNOW.at(15))
        cv.put(x, tower[1] + 1, STONE.at(2))
    # Spire: a tall slate cone with snow down its lit side.
    mid = (tower[0] + tower[2]) / 2
    for y in range(spire_top, tower[1]):
        t = (y - spire_top) / (tower[1] - spire_top)
        half = 0.5 + 4.6 * t
        for x in range(int(mid - half - 1), int(mid + half + 2)):
            d = x + 0.5 - mid
            if abs(d) <= half:
                if d > 0.3 and hash2(x, y, 7) > 0.35:
                    cv.put(x, y, SNOW.at(12 + int(3 * t)))
                else:
                    cv.put(x, y, STONE.at(1 + (d > 0)))
    # The cross and the belfry's lit louvre.
    cv.put(int(mid), spire_top - 1, GOLD.at(4))
    cv.put(int(mid), spire_top - 2, GOLD.at(5))
    cv.put(int(mid), spire_top - 3, GOLD.at(4))
    cv.put(int(mid) - 1, spire_top - 2, GOLD.at(3))
    cv.put(int(mid) + 1, spire_top - 2, GOLD.at(3))
    for y in range(tower[1] + 4, tower[1] + 9):
        for x in range(int(mid) - 1, int(mid) + 1):
            cv.put(x, y, GLOW.at(3 if y == tower[1] + 4 else 2))
    # Arched windows along the nave and the door in the tower.
    for wx in range(nave[0] + 4, nave[2] - 2, 6):
        for y in range(nave[1] + 4, nave[1] + 10):
            for x in (wx, wx + 1):
                top_row = y == nave[1] + 4
                cv.put(x, y, GLOW.at(4 if not top_row else 3) if y < nave[1] + 8 else GLOW.at(2))
    for y in range(base - 7, base):
        for x in range(int(mid) - 1, int(mid) + 2):
            cv.put(x, y, WOOD.at(1) if y > base - 7 else STONE.at(1))
    # Snow banked against the walls.
    for x in range(tower[0] - 2, nave[2] + 3):
        for y in range(base - 2 - (hash2(x, 1, 9) > 0.5), base + 1):
            cv.put(x, y, SNOW.at(12))


def draw_field(cv):
    for y in range(120, H):
        for x in range(W):
            top = field_top(x + 0.5)
            if y + 1 <= top:
                continue
            a = clamp(y + 1 - top)
            depth = (y - top) / (H - top)
            # Wind-laid drifts: long low ridges that crowd together with distance.
            phase = 5.0 * math.log(max(1.0, y - top + 5)) + 2.4 * fbm(x * 0.011, y * 0.02, seed=61, octaves=2)
            slope = math.cos(phase) * (0.5 + 0.5 * fbm(x * 0.015, y * 0.03, seed=62, octaves=2))
            v = 0.66 + 0.14 * depth - 0.07 * slope
            if y - top < 2:
                v += 0.06
            c = SNOW.pick(v, x, y, hard=1.5)
            if a < 1:
                c = mix(PALETTE, c, cv.get(x, y), a, SNOW.indices)
            cv.put(x, y, c)


def draw_pond(cv, cx, cy, rx, ry):
    """A frozen pond in the field: pale ice that mirrors the aurora in broken streaks
    (in the aurora's own entries, so the reflection flows with it), a rim of banked snow."""
    first = layout.AURORA[0]
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            e = ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2
            rag = 0.10 * (hash2(x // 2, y, 3) - 0.5)
            if e > 1 + rag:
                continue
            near = (y + 0.5 - (cy - ry)) / (2 * ry)          # 0 at the far bank, 1 at the near one
            if e > 0.78 + rag:
                # The far bank rises above the ice (lit); the near bank is seen from above (shade).
                cv.put(x, y, SNOW.at(15 if near < 0.5 else 10))
                continue
            if e > 0.66 + rag and near < 0.45:
                cv.put(x, y, ICE.at(1))                        # the bank's shadow on the ice
                continue
            streak = value_noise(x * 0.45, 0.5, seed=71) * 0.7 + 0.3 * value_noise(x * 0.1, y * 0.3, seed=72)
            s, phase = aurora_at(x, int(60 - (y - (cy - ry)) * 4))
            if s * streak * 1.3 > bayer8(x, y) and y % 3 != 2:
                cv.put(x, y, first + int(math.floor(phase)) % 16)
                continue
            v = 0.25 + 0.35 * near + 0.18 * (value_noise(x * 0.12, y * 0.9, seed=73) - 0.5)
            if (x + 2 * y) % 17 == 0 and near > 0.3:
                v += 0.25                                     # glints on the ice
            cv.put(x, y, ICE.pick(v, x, y, hard=1.5))


# --- firs --------------------------------------------------------------------


FIR_STYLE = FirStyle(tier_power=1.05, overlap=0.6, width=(0.2, 0.8), jitter=(0.9, 0.2), top_width=0.2,
                     twig_min=2.5, teeth=1.5, fan=(2.0, 0.2), droop=2.8, twig_phase=0.41, saw=0.11, rag=0.9,
                     margin=(5, 5), snow_depth=1.5, snow=(0.70, 0.22, 0.08, 0.18), needles=(0.22, 0.36, 0.12),
                     tuft=0.22, tufts_from_trunk=False)


def draw_plain_fir(cv, cx, top, base, half_width, tiers, seed):
    shape, trunk = fir_shape(FIR_STYLE, cx, top, base, half_width, tiers, seed)
    paint_fir(cv, FIR_STYLE, shape, trunk, seed, FIR.pick, SNOW.pick, FIR.at(0),
              lambda v, x, y: WOOD.pick(0.1 + 0.4 * v, x, y))


def mask_needles(v, x, y):
    if v < 0.24:
        return MASK["ink"]
    if v < 0.34:
        return MASK["ink"] if bayer8(x, y) > (v - 0.24) / 0.10 else MASK["fir_dark"]
    if v < 0.50:
        return MASK["fir_dark"]
    if v < 0.60:
        return MASK["fir_dark"] if bayer8(x, y) > (v - 0.50) / 0.10 else MASK["fir"]
    return MASK["fir"]


def mask_snow(v, x, y):
    if v < 0.55:
        return MASK["snow_shade"]
    if v < 0.68:
        return MASK["snow_shade"] if bayer8(x, y) > (v - 0.55) / 0.13 else MASK["snow"]
    if v < 0.78:
        return MASK["snow"]
    if v < 0.86:
        return MASK["snow"] if bayer8(x, y) > (v - 0.78) / 0.08 else MASK["snow_lit"]
    return MASK["snow_lit"]


def draw_masked_fir(cv, cx, top, base, half_width, tiers, seed):
    shape, trunk = fir_shape(FIR_STYLE, cx, top, base, half_width, tiers, seed)
    paint_fir(cv, FIR_STYLE, shape, trunk, seed, mask_needles, mask_snow, MASK["ink"],
              lambda v, x, y: MASK["fir_dark"] if v > 0.6 else MASK["ink"])
    return shape


# --- the Christmas tree ------------------------------------------------------


def draw_christmas_tree(cv, cx, top, base, half_width):
    """A fir lit with a string of coloured lamps that winds round it, baubles and a gold star."""
    shape, trunk = fir_shape(FIR_STYLE, cx, top, base, half_width, 5, 17)
    paint_fir(cv, FIR_STYLE, shape, trunk, 17, FIR.pick, SNOW.pick, FIR.at(0),
              lambda v, x, y: WOOD.pick(0.1 + 0.4 * v, x, y), snow_amount=0.55)
    inside = set(shape)
    # The string: turns of a spiral round the cone; seen from the front each turn hangs as a
    # shallow arc. Lamps every few pixels along it, in sequence through the eight lamp entries.
    lamp = 0
    foliage_bottom = trunk[1]
    turns = 6
    for k in range(turns):
        y_mid = top + 7 + (foliage_bottom - top - 9) * (k + 0.5) / turns
        w = half_width * (0.25 + 0.75 * (y_mid - top) / (foliage_bottom - top))
        steps = int(w * 2 / 3.2)
        for s in range(steps + 1):
            u = -1 + 2 * s / steps if steps else 0
            x = cx + u * w * 0.92
            y = y_mid + 3.5 * (1 - u * u) - 2.0 * u
            px, py = int(x), int(y)
            if (px, py) in inside and (px, py + 1) in inside:
                cv.put(px, py, layout.LAMPS[0] + lamp % 8)
                cv.put(px, py + 1, FIR.at(0))
                # A little light thrown on the needles beside the lamp.
                for gx, gy in ((px - 1, py), (px + 1, py)):
                    c = cv.get(gx, gy)
                    if FIR.owns(c) and c < FIR.first + FIR.n - 2:
                        cv.put(gx, gy, c + 2)
                lamp += 1
    # Baubles, red and gold, with a highlight.
    rng = Lcg(33)
    for _ in range(14):
        px = int(cx + rng.uniform(-0.7, 0.7) * half_width)
        py = int(rng.uniform(top + 10, foliage_bottom - 3))
        if (px, py) in inside and (px + 1, py + 1) in inside and FIR.owns(cv.get(px, py)):
            ramp = RED if rng.below(2) else GOLD
            cv.put(px, py, ramp.at(ramp.n - 1))
            cv.put(px + 1, py, ramp.at(ramp.n - 3))
            cv.put(px, py + 1, ramp.at(ramp.n - 3))
            cv.put(px + 1, py + 1, ramp.at(1))
    # The star on top: five points, lit from within.
    star = ["...4...",
            "..454..",
            "4455544",
            ".34543.",
            "..343..",
            ".33.33.",
            "2.....2"]
    for gy, row in enumerate(star):
        for gx, ch in enumerate(row):
            if ch != ".":
                cv.put(int(cx) - 3 + gx, int(top) - 6 + gy, GOLD.at(int(ch)))
    cv.put(int(cx), int(top) - 4, WHITE)


def draw_presents(cv, cx, base):
    """Parcels under the tree: paper, a ribbon each way, a bow and a little snow on the lids."""
    parcels = [(cx - 14, 8, 6, RED, GOLD), (cx + 4, 9, 7, GOLD, RED), (cx - 6, 7, 5, ICE, SNOW)]
    for left, w, h, paper, ribbon in parcels:
        top = base - h
        mid = left + w // 2
        for y in range(top, base):
            for x in range(left, left + w):
                if x == mid or y == top + h // 2:
                    cv.put(x, y, ribbon.at(ribbon.n - 2 if x < left + w - 2 else ribbon.n - 4))
                else:
                    lit = paper.n - 2 if x < left + w - 2 else paper.n - 4
                    cv.put(x, y, paper.at(lit - (1 if y == base - 1 else 0)))
        for x in range(left, left + w):
            if x != mid:
                cv.put(x, top, SNOW.at(16 if x < left + w - 2 else 13))
        cv.put(mid - 1, top - 1, ribbon.at(ribbon.n - 1))
        cv.put(mid + 1, top - 1, ribbon.at(ribbon.n - 1))
        cv.put(mid, top - 1, ribbon.at(ribbon.n - 3))


# --- the cottage -------------------------------------------------------------

HOUSE_L, HOUSE_R = 150, 214
EAVE, GROUND = 128, 152
RIDGE_Y = 108
WINDOWS = [(157, 134, 167, 145), (197, 134, 207, 145)]
DOOR = (177, 133, 187, 152)
CHIMNEY = (196, 96, 203, 116)


def draw_cottage(cv):
    # Walls: red-painted vertical boards with white corner trims.
    for y in range(EAVE, GROUND):
        for x in range(HOUSE_L, HOUSE_R):
            board = (x - HOUSE_L) % 4
            v = 0.48 + (0.10, 0.04, 0.0, -0.22)[board] + 0.05 * (hash2(x // 4, y // 6, 5) - 0.5)
            v -= 0.18 * smoothstep(EAVE + 6, EAVE, y)        # the roof's shadow under the eave
            cv.put(x, y, RED.pick(v, x, y))
        for x in (HOUSE_L, HOUSE_L + 1, HOUSE_R - 2, HOUSE_R - 1):
            cv.put(x, y, SNOW.at(13 if x in (HOUSE_L, HOUSE_R - 2) else 10))
    for k, box in enumerate(WINDOWS):
        draw_window(cv, box, k)
    draw_door(cv)
    draw_roof(cv)
    draw_chimney(cv)
    draw_eave_lights(cv)
    # Snow banked along the foot of the walls.
    for x in range(HOUSE_L - 3, HOUSE_R + 4):
        h = 2 + int(2 * fbm(x * 0.2, 3.0, seed=66, octaves=2))
        if DOOR[0] <= x < DOOR[2]:
            h = 1
        for y in range(GROUND - h, GROUND + 2):
            cv.put(x, y, SNOW.at(15 if y == GROUND - h else 13))


def draw_window(cv, box, seed):
    x0, y0, x1, y1 = box
    cx = (x0 + x1) / 2
    glass = lambda x, y, d: GLOW.pick(1.0 - 1.2 * d, x, y)  # noqa: E731
    cottage.window(cv, box, (SNOW.at(14), SNOW.at(11)), SNOW.at(10), glass, 1.5)
    # A candle on the sill behind the glass and snow on the sill outside.
    cv.put(int(cx) - 3, y1 - 2, GLOW.at(7))
    cv.put(int(cx) - 3, y1 - 1, SNOW.at(15))
    cottage.window_sill(cv, box, seed, (SNOW.at(17), SNOW.at(14)), (0.6, SNOW.at(16)))


def draw_door(cv):
    x0, y0, x1, y1 = DOOR
    cottage.plank_door(cv, DOOR, SNOW.at(12), WOOD, (0.36, (0.08, 0.0, -0.16)))
    cv.put(x1 - 3, y0 + 10, GOLD.at(4))
    # A wreath with a red bow.
    wx, wy = (x0 + x1) / 2, y0 + 5
    cottage.wreath(cv, wx, wy, (1.4, 3.6), FIR, (0.5, 0.1), (0.82, RED.at(6)))
    for x, y, c in ((wx - 1.5, wy + 3.5, 5), (wx + 0.5, wy + 3.5, 5), (wx - 0.5, wy + 3.5, 4)):
        cv.put(int(x), int(y), RED.at(c))


def roof_outline():
    return [(HOUSE_L + 8, RIDGE_Y), (HOUSE_R - 8, RIDGE_Y), (HOUSE_R + 6, EAVE + 1), (HOUSE_L - 6, EAVE + 1)]


def draw_roof(cv):
    roof = roof_outline()

    def lip(x):
        return EAVE + 2.0 + 1.2 * math.sin(x * 0.5) + 1.0 * hash2(int(x) // 2, 0, 31)

    for y in range(RIDGE_Y - 3, EAVE + 6):
        for x in range(HOUSE_L - 8, HOUSE_R + 9):
            px, py = x + 0.5, y + 0.5
            on_roof = in_polygon(px, py, roof) or (RIDGE_Y - 2.5 < py <= RIDGE_Y and HOUSE_L + 9 <= px <= HOUSE_R - 9)
            in_lip = HOUSE_L - 5 <= px <= HOUSE_R + 5 and EAVE <= py < lip(px)
            if not (on_roof or in_lip):
                continue
            t = (py - RIDGE_Y) / (EAVE - RIDGE_Y)
            v = 0.84 + 0.06 * (fbm(x * 0.09, y * 0.25, seed=30, octaves=2) - 0.5) + 0.08 * (1 - t)
            left_edge = HOUSE_L + 8 - 14 * clamp(t)
            right_edge = HOUSE_R - 8 + 14 * clamp(t)
            if px < left_edge + 2.5:
                v -= 0.16                                 # the hip on the shaded end
            if px > right_edge - 2.5:
                v += 0.06
            if in_lip and not on_roof:
                v = 0.62 - 0.2 * (py - EAVE - 1) / 3      # the overhang's underside
            elif py > EAVE - 1.5:
                v = 0.97
            cv.put(x, y, SNOW.pick(v, x, y, hard=2.0))
    # Icicles under the lip.
    cottage.icicles(cv, Lcg(97), range(HOUSE_L - 4, HOUSE_R + 4), lambda x: int(lip(x + 0.5)), 3, 7,
                    (SNOW.at(17), SNOW.at(14), SNOW.at(11)))


def draw_chimney(cv):
    x0, y0, x1, y1 = CHIMNEY
    for y in range(y0, y1):
        for x in range(x0, x1):
            course = (y - y0) % 3
            offset = 2 if ((y - y0) // 3) % 2 else 0
            joint = course == 2 or (x - x0 + offset) % 4 == 3
            v = 0.5 + 0.3 * (x - x0) / (x1 - x0) + 0.1 * (hash2(x // 4, y // 3, 40) - 0.5)
            cv.put(x, y, STONE.pick(0.2 if joint else v, x, y))
    cottage.chimney_snow(cv, CHIMNEY, (SNOW.at(17), SNOW.at(17), SNOW.at(12)), (2, 2, SNOW.at(16)))


def draw_smoke(cv):
    """A thin plume that leans to the left and thins out."""
    x0, y0, x1, y1 = CHIMNEY
    for y in range(y0 - 40, y0 - 3):
        rise = y0 - 4 - y
        cx = (x0 + x1) / 2 - 0.012 * rise * rise - 1.2 * math.sin(rise * 0.15)
        width = 1.6 + rise * 0.09
        fade = clamp(1 - rise / 38.0) ** 1.2
        for x in range(int(cx - width * 2.5) - 1, int(cx + width * 2.5) + 2):
            d = abs(x + 0.5 - cx) / width
            wisp = fbm(x * 0.2, y * 0.25, seed=50, octaves=3)
            k = fade * math.exp(-d * d) * (0.5 + wisp) * 0.8
            c = cv.get(x, y)
            if not SKY.owns(c) or k < 0.08:
                continue
            step = 2 + (1 if k > 0.3 else 0) + (1 if k > 0.55 else 0)
            if k + (bayer8(x, y) - 0.5) * 0.3 > 0.12:
                cv.put(x, y, SKY.at(min(SKY.n - 1, step + (1 if k > 0.7 else 0))))


def draw_eave_lights(cv):
    """A string of lamps sagging between hooks under the eave, lamps in sequence."""
    hook = 12
    x0, x1 = HOUSE_L - 4, HOUSE_R + 4
    lamp = 0
    for x in range(x0, x1 + 1):
        y = EAVE + 5 + cottage.string_sag(x, x0, hook, 2.6)
        if cv.get(x, y) in (SNOW.at(16), SNOW.at(17)):     # an icicle: the wire runs behind it
            continue
        cv.put(x, y, INK.at(1))
        if (x - x0) % 3 == 1:
            cv.put(x, y + 1, layout.LAMPS[0] + lamp % 8)
            cv.put(x, y + 2, layout.LAMPS[0] + lamp % 8)
            lamp += 1


def draw_window_light(cv):
    """Lamp light from the windows and the door lying on the snow in front of the cottage."""
    for x0, y0, x1, y1 in WINDOWS:
        for y in range(GROUND + 1, GROUND + 14):
            spread = (y - GROUND) * 0.7
            for x in range(int(x0 - spread), int(x1 + spread) + 1):
                k = (1 - (y - GROUND) / 14) * (1 - abs(x + 0.5 - (x0 + x1) / 2) / ((x1 - x0) / 2 + spread + 1))
                warm_over(cv, x, y, k * 0.9)


def warm_over(cv, x, y, k):
    """Tints a snow pixel toward lamp light by k (0..1), keeping its brightness."""
    c = cv.get(x, y)
    if not SNOW.owns(c) or k <= 0:
        return
    v = (c - SNOW.first) / (SNOW.n - 1)
    if k > 0.15 + 0.3 * bayer8(x, y):
        cv.put(x, y, WARM_SNOW.pick(clamp((v - 0.5) * 1.5 + 0.45 * k), x, y))


def draw_path(cv):
    """A trodden path from the front edge up to the door, with footprints."""
    for y in range(GROUND, H):
        t = (y - GROUND) / (H - GROUND)
        cx = 182 - 10 * math.sin(t * 2.4) + 14 * t * t
        half = 2.5 + 11 * t
        for x in range(int(cx - half) - 1, int(cx + half) + 2):
            d = abs(x + 0.5 - cx) / half
            if d > 1:
                continue
            c = cv.get(x, y)
            if not SNOW.owns(c):
                continue
            v = (c - SNOW.first) / (SNOW.n - 1)
            # Trodden snow: a shallow trough, its far bank lit, its near bank in shade.
            v -= 0.10 * (1 - d * d)
            if x + 0.5 > cx and d > 0.8:
                v += 0.06
            cv.put(x, y, SNOW.pick(v, x, y))
        # Footprints, two rows of them, smaller in the distance.
        if int(y - GROUND) % max(2, int(2 + 7 * t)) == 0:
            for side in (-1, 1):
                fx = int(cx + side * (1 + 2.6 * t))
                c = cv.get(fx, y)
                if SNOW.owns(c):
                    cv.put(fx, y, c - 4)
                    if t > 0.4:
                        cv.put(fx + 1, y, c - 3)
                        cv.put(fx, y + 1, c - 2)


def draw_ground_shadow(cv, cx, y, half, length):
    """The blue shadow of an object cast toward the viewer and to the right."""
    for dy in range(0, 4):
        for x in range(int(cx - half), int(cx + half + length)):
            u = (x - cx + half) / (2 * half + length)
            if abs(u - 0.5) * 2 > 1 - dy / 4:
                continue
            c = cv.get(x, y + dy)
            if SNOW.owns(c) and (1 - dy / 4) > bayer8(x, y + dy) * 0.9:
                cv.put(x, y + dy, c - 4)


# --- masked foreground -------------------------------------------------------


def draw_lamp_post(cv, x, base, top):
    """A cast-iron street lamp with a lantern; the iron in ink with a cold highlight,
    the glass lit, a cap of snow."""
    ink, shade, snow, lit = MASK["ink"], MASK["snow_shade"], MASK["snow"], MASK["snow_lit"]
    lamp = MASK["lamp"]
    # Post: a tapering column with a moulded foot.
    for y in range(top + 12, base):
        t = (y - top) / (base - top)
        half = 1 if t < 0.8 else 2
        for px in range(x - half, x + half + 1):
            cv.put(px, y, shade if px == x + half and half > 0 else ink)
    for y in range(base - 6, base):
        w = 3 if y >= base - 3 else 2
        for px in range(x - w, x + w + 1):
            cv.put(px, y, shade if px >= x + w - 1 else ink)
    for px in (x - 1, x, x + 1):
        cv.put(px, top + 20, shade)
    # The arms and scrolls under the lantern.
    for k in range(4):
        cv.put(x - 2 - k, top + 14 - (k > 1), ink)
        cv.put(x + 2 + k, top + 14 - (k > 1), ink)
    # Lantern: a tapered glass box, a roof and a finial.
    for y in range(top + 3, top + 13):
        t = (y - top - 3) / 10
        half = int(3 + 1.5 * t)
        for px in range(x - half, x + half + 1):
            edge = px in (x - half, x + half) or y in (top + 3, top + 12)
            cv.put(px, y, ink if edge or px == x else lamp)
    for y in range(top, top + 3):
        half = 1 + (y - top) * 2
        for px in range(x - half, x + half + 1):
            cv.put(px, y, ink)
    cv.put(x, top - 1, ink)
    # Snow on the roof of the lantern and on the arms.
    for px in range(x - 5, x + 6):
        cv.put(px, top + 2, lit if px > x - 4 else snow)
    for px in range(x - 3, x + 4):
        cv.put(px, top + 1, lit)
    cv.put(x, top, snow)
    for k in range(4):
        cv.put(x + 2 + k, top + 13 - (k > 1), lit)
        cv.put(x - 2 - k, top + 13 - (k > 1), snow)


def draw_lamp_halo(cv, x, y):
    """The lantern's glow in the air round it (picture colours; drawn before the snowfall, so
    no flake path crosses it)."""
    for py in range(y - 16, y + 17):
        for px in range(x - 18, x + 19):
            d = math.hypot(px + 0.5 - x, (py + 0.5 - y) * 1.2)
            k = 1.5 * math.exp(-d / 6.5)
            if cv.get(px, py) == SKY_FLAT and k > 0.2 + 0.25 * bayer8(px, py):
                cv.put(px, py, HALO.pick((k - 0.2) * 0.9, px, py))


def draw_lamp_pool(cv, x, y):
    for py in range(y - 8, y + 12):
        for px in range(x - 30, x + 31):
            d = math.hypot((px + 0.5 - x) / 2.2, py + 0.5 - y)
            warm_over(cv, px, py, 1.4 * math.exp(-d / 7.0) - 0.05)


def draw_fence(cv, x0, x1, base):
    """A white picket fence: pickets with pointed tops, two rails, snow on everything."""
    ink, shade, snow, lit = MASK["ink"], MASK["snow_shade"], MASK["snow"], MASK["snow_lit"]
    rail_ys = (base - 13, base - 6)
    for y in rail_ys:
        for x in range(x0, x1):
            cv.put(x, y, snow)
            cv.put(x, y + 1, shade)
            if hash2(x, y, 5) > 0.3:
                cv.put(x, y - 1, lit)
    x = x0 + 1
    k = 0
    while x < x1 - 2:
        h = 20 + (1 if k % 2 else 0)
        top = base - h
        for y in range(top, base):
            cv.put(x, y, shade)
            cv.put(x + 1, y, snow)
            cv.put(x + 2, y, lit if y < base - 2 else snow)
            cv.put(x + 3, y, ink)
        cv.put(x, top - 1, ink)
        cv.put(x + 1, top - 2, lit)
        cv.put(x + 2, top - 2, lit)
        cv.put(x + 3, top - 1, ink)
        cv.put(x + 1, top - 1, lit)
        cv.put(x + 2, top - 1, lit)
        x += 6
        k += 1
    # Drifted snow against the foot.
    for x in range(x0, x1):
        h = 2 + int(3 * fbm(x * 0.12, 1.0, seed=88, octaves=2))
        for y in range(base - h, base + 1):
            cv.put(x, y, lit if y == base - h else snow)


def draw_snowman(cv, cx, base):
    """Three balls of snow, coal buttons and eyes, a carrot nose, a red scarf and a top hat."""
    ink, shade, snow, lit = MASK["ink"], MASK["snow_shade"], MASK["snow"], MASK["snow_lit"]
    red = MASK["red"]
    balls = [(base - 10, 11.5), (base - 27, 8.4), (base - 40, 6.4)]
    for by, r in balls:
        for y in range(int(by - r) - 1, int(by + r) + 2):
            for x in range(int(cx - r * 1.2) - 1, int(cx + r * 1.2) + 2):
                nx, ny = (x + 0.5 - cx) / (r * 1.2), (y + 0.5 - by) / r
                e = nx * nx + ny * ny
                if e > 1:
                    continue
                light = 0.55 - 0.45 * nx - 0.35 * ny + 0.2 * (1 - e)
                if e > 0.82 and nx > 0:
                    light -= 0.3
                if light > 0.62 + (bayer8(x, y) - 0.5) * 0.2:
                    c = lit
                elif light > 0.22 + (bayer8(x, y) - 0.5) * 0.2:
                    c = snow
                else:
                    c = shade
                cv.put(x, y, c)
    hy, hr = balls[2]
    # Eyes, a smile of coal and the buttons.
    hy = int(hy)
    for ex in (cx - 3, cx + 1):
        cv.put(ex, hy - 2, ink)
    for dx, dy in ((-3, 2), (-2, 3), (-1, 3), (0, 3), (1, 2)):
        cv.put(cx + dx, hy + dy, ink)
    for k in range(3):
        cv.put(cx - 1, int(balls[1][0] - 4 + k * 4), ink)
    # Nose: a carrot pointing left.
    for k in range(5):
        cv.put(cx - 1 - k, hy, red)
    cv.put(cx - 1, hy + 1, red)
    cv.put(cx - 2, hy + 1, red)
    # Scarf round the neck with a hanging end.
    sy = int(balls[1][0] - balls[1][1] + 1)
    for x in range(cx - 6, cx + 6):
        cv.put(x, sy, red)
        cv.put(x, sy + 1, red if (x + sy) % 3 else ink)
    for y in range(sy + 2, sy + 8):
        cv.put(cx + 3, y, red)
        cv.put(cx + 4, y, red if y < sy + 7 else ink)
    # Top hat with snow on the brim.
    top = int(hy - hr) - 1
    for y in range(top - 7, top + 1):
        half = 6 if y == top else 4
        for x in range(cx - half, cx + half + 1):
            cv.put(x, y, ink)
    for x in range(cx - 4, cx + 5):
        cv.put(x, top - 3, red)
    for x in range(cx - 3, cx + 4):
        cv.put(x, top - 8, lit)
    for x in (cx - 6, cx - 5, cx + 5, cx + 6):
        cv.put(x, top - 1, snow)
    twig_arms(cv, cx, 8.5, balls[1][0] - 1.0, 0.6, lambda side: ink, lambda side: ink)


def draw_foreground_bank(cv):
    """A drift along the bottom edge, in shade, with a lit crest; the masked objects stand in it."""
    def crest(x):
        return 192.5 + 2.5 * math.sin(x * 0.03 + 0.9) + 1.5 * math.sin(x * 0.077 + 2.0)

    snow_bank(cv, crest, SNOW, 0.96, 0.06, 3, keep=lambda c: c >= layout.MASK[0] and c <= layout.MASK[1])


def draw_sparkles(cv):
    rng = Lcg(808)
    for _ in range(70):
        x = rng.below(W)
        y = 134 + rng.below(H - 134)
        c = cv.get(x, y)
        if SNOW.owns(c) and c >= SNOW.first + 11:
            cv.put(x, y, WHITE)


# --- falling snow ------------------------------------------------------------


def draw_snowfall(cv):
    """Flakes laid out along paths down the flat night sky, entry 48 + ((row + phase) mod 16).
    The far flakes fall one row a step; the near ones use each entry for two rows, so they are
    larger and fall twice as fast. A path only marks the flat sky: where it crosses anything
    else (the aurora, a star, the mountains, the big fir) the flake passes behind it."""
    first = layout.SNOW[0]
    rng = Lcg(2412)
    taken = set()
    paths = []
    for k in range(80):
        near = k % 4 == 0
        x0 = rng.uniform(0, W)
        phase = rng.below(16)
        start = rng.below(90) - 20
        length = 40 + rng.below(120)
        amp = rng.uniform(0.0, 3.0)
        freq = rng.uniform(0.03, 0.09)
        shift = rng.uniform(0, 6.283)
        paths.append((near, x0, phase, start, length, amp, freq, shift))
    for near, x0, phase, start, length, amp, freq, shift in paths:
        for y in range(max(0, start), min(H, start + length)):
            x = int(round(x0 + amp * math.sin(y * freq + shift)))
            if not 0 <= x < W or (x, y) in taken or cv.get(x, y) != SKY_FLAT:
                continue
            step = y // 2 if near else y
            cv.put(x, y, first + (step + phase) % 16)
            taken.add((x, y))


# --- picture -----------------------------------------------------------------


def draw_picture():
    cv = Canvas(W, H)
    draw_sky(cv)
    draw_aurora(cv)
    draw_stars(cv)
    draw_mountains(cv)
    draw_ridge(cv)
    draw_chapel(cv, 246, 120)
    draw_plain_fir(cv, 226, 104, 124, 7, 3, seed=9)
    draw_field(cv)
    draw_pond(cv, 96, 166, 34, 7)
    draw_sparkles(cv)
    draw_path(cv)
    draw_ground_shadow(cv, 110, 157, 16, 14)
    draw_ground_shadow(cv, 182, GROUND + 1, 36, 8)
    draw_cottage(cv)
    draw_smoke(cv)
    draw_window_light(cv)
    draw_plain_fir(cv, 136, 112, 150, 10, 4, seed=5)
    draw_christmas_tree(cv, 108, 92, 158, 18)
    draw_presents(cv, 108, 159)
    draw_lamp_pool(cv, 268, 188)
    draw_ground_shadow(cv, 296, 188, 12, 14)
    draw_lamp_halo(cv, 268, 72)
    draw_snowfall(cv)
    draw_masked_fir(cv, 28, 24, 196, 36, 8, seed=1)
    draw_fence(cv, 228, W, 186)
    draw_lamp_post(cv, 268, 190, 64)
    draw_snowman(cv, 298, 190)
    draw_foreground_bank(cv)
    return cv


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "picture.png")
    cv = draw_picture()
    save_png(cv.image(), out, PALETTE)


if __name__ == "__main__":
    main()
