#!/usr/bin/python3
"""Draws the end screen picture, endpic.png: a snowy night at a lit cottage.

320 x 200, 256 colours, indexed. The PNG's palette holds 6-bit VGA values v
stored as (v << 2) | (v >> 4). Entries 0-15 are the standard VGA colours and
255 is white. The ramps of the busy detail live in 16-192 (a pixel of these
costs one byte in the picture stream); the night sky, large flat bands with
narrow dithered seams, lives in 193-216 (these colours are always stored as
runs, two bytes a run). The entries left over are black.

Deterministic: no time, no system random source; run it again and the file is
the same byte for byte.

    make_endpic.py [OUTPUT.png]        (default: endpic.png beside this script)
"""
import math
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))  # the art kit
from artkit import cottage  # noqa: E402
from artkit.canvas import Canvas  # noqa: E402
from artkit.dither import bayer4  # noqa: E402
from artkit.fir import FirStyle, fir_shape, paint_fir  # noqa: E402
from artkit.font5x7 import GLYPHS, NARROW, text_pixels  # noqa: E402
from artkit.lcg import Lcg  # noqa: E402
from artkit.maths import clamp, lerp, smoothstep  # noqa: E402
from artkit.noise import fbm, hash2  # noqa: E402
from artkit.ramps import Ramp, gradient  # noqa: E402
from artkit.scenery import snow_bank, tree_line, twig_arms  # noqa: E402
from artkit.shapes import in_polygon  # noqa: E402
from artkit.vga import STANDARD, mix, nearest as nearest_entry, over, save_png  # noqa: E402

W, H = 320, 200

# --- palette -----------------------------------------------------------------

PALETTE = [(0, 0, 0)] * 256
PALETTE[0:16] = STANDARD
PALETTE[255] = (63, 63, 63)
# Entries 16-192 can stand alone in the picture stream (one byte a pixel);
# 193-254 only as runs (two bytes a run). The ramps are laid out in order.
NEXT_ENTRY = {"detail": 16, "flat": 193}
END_ENTRY = {"detail": 193, "flat": 255}


def ramp(area, colours):
    """The next consecutive entries of an area, given these colours; dithered on the 4 x 4 pattern."""
    first = NEXT_ENTRY[area]
    NEXT_ENTRY[area] += len(colours)
    assert NEXT_ENTRY[area] <= END_ENTRY[area], "too many %s colours" % area
    PALETTE[first:first + len(colours)] = colours
    return Ramp(first, len(colours), threshold=bayer4)


# The night sky: large flat bands with narrow dithered seams, so it goes into
# the run-only entries.
SKY = ramp("flat", gradient([(0, 0, 5), (1, 2, 10), (3, 5, 17), (7, 10, 25), (12, 15, 32), (18, 21, 38),
                             (26, 29, 44), (36, 38, 50)], 24))
SNOW = ramp("detail", gradient([(5, 7, 18), (10, 13, 28), (17, 21, 38), (27, 32, 47), (39, 44, 55), (51, 55, 61),
                                (63, 63, 63)], 20))
WARM = ramp("detail", gradient([(30, 24, 30), (42, 32, 30), (53, 42, 32), (61, 52, 38), (63, 60, 48)], 8))
FIR = ramp("detail", gradient([(0, 2, 5), (1, 5, 8), (2, 9, 11), (4, 13, 14), (7, 18, 17), (11, 23, 20)], 10))
WOOD = ramp("detail", gradient([(5, 2, 2), (12, 6, 4), (20, 11, 6), (28, 17, 9), (36, 24, 13), (44, 32, 19)], 10))
GLOW = ramp("detail", gradient([(22, 8, 2), (40, 16, 3), (56, 30, 6), (63, 45, 14), (63, 56, 30), (63, 62, 48)], 10))
MOON = ramp("detail", gradient([(30, 32, 40), (42, 43, 46), (52, 52, 50), (58, 58, 53), (62, 62, 56),
                                (63, 63, 60)], 10))
GOLD = ramp("detail", gradient([(16, 4, 2), (34, 10, 3), (50, 22, 4), (60, 38, 8), (63, 52, 20), (63, 61, 42)], 12))
STONE = ramp("detail", gradient([(6, 6, 10), (14, 14, 18), (23, 22, 26), (32, 31, 34), (42, 41, 44)], 6))
RED = ramp("detail", gradient([(14, 1, 3), (30, 3, 5), (46, 8, 8), (58, 18, 14)], 5))
CARROT = ramp("detail", gradient([(36, 12, 2), (58, 26, 4), (63, 40, 14)], 3))
SMOKE = ramp("detail", gradient([(10, 12, 22), (18, 20, 30), (27, 29, 38), (36, 37, 45)], 5))
STAR = ramp("detail", gradient([(14, 16, 30), (28, 30, 44), (44, 46, 56), (63, 63, 63)], 5))
INK = ramp("detail", gradient([(0, 0, 2), (3, 2, 8), (6, 5, 14)], 3))

# --- colour mixing -----------------------------------------------------------

# Colour distances weighted by the eye's sensitivity.
LUMA = (0.3, 0.59, 0.11)


def nearest(rgb, candidates):
    return nearest_entry(PALETTE, rgb, candidates, LUMA)


def ramp_indices(*ramps):
    return [i for r in ramps for i in r.indices]


def blend(canvas, x, y, fg, alpha, candidates):
    """An anti-aliased edge pixel: fg over what is there by coverage alpha,
    matched to the nearest of the candidate colours."""
    if not canvas.inside(x, y) or alpha <= 0:
        return
    if alpha >= 1:
        canvas.put(x, y, fg)
        return
    under = canvas.get(x, y)
    canvas.put(x, y, mix(PALETTE, fg, under, alpha, candidates + [under, fg], LUMA))


def coverage(inside_fn, x, y, n=4):
    """Share of the pixel (x, y) for which inside_fn(px, py) holds, n x n samples."""
    hits = 0
    for sy in range(n):
        for sx in range(n):
            if inside_fn(x + (sx + 0.5) / n, y + (sy + 0.5) / n):
                hits += 1
    return hits / (n * n)


# --- the scene ---------------------------------------------------------------

# A VGA pixel in this mode is 1.2 times as tall as it is wide: round things are
# drawn 1.2 times wider than tall so that they look round on the screen.
ASPECT = 1.2
MOON_X, MOON_Y, MOON_R = 274.0, 36.0, 14.0
HORIZON = 118


def sky_value(x, y):
    """0 at the top of the sky, about 0.62 at the horizon, up to 1 in the moon's halo."""
    t = clamp(y / HORIZON)
    v = 0.62 * (t ** 1.5)
    d = math.hypot((x + 0.5 - MOON_X) / ASPECT, y + 0.5 - MOON_Y)
    halo = 0.42 * math.exp(-max(0.0, d - MOON_R) / 16.0) + 0.12 * math.exp(-max(0.0, d - MOON_R) / 55.0)
    return clamp(v + halo)


def draw_sky(canvas):
    for y in range(H):
        for x in range(W):
            canvas.put(x, y, SKY.pick(sky_value(x, y), x, y, hard=3.0))


def draw_moon(canvas):
    r = MOON_R

    def inside(px, py):
        return ((px - MOON_X) / ASPECT) ** 2 + (py - MOON_Y) ** 2 < r * r

    # Craters: offset from the centre in moon radii, radius in moon radii.
    craters = [(-0.34, -0.28, 0.22), (0.30, 0.22, 0.17), (-0.08, 0.50, 0.14), (0.42, -0.44, 0.11), (-0.55, 0.32, 0.10)]
    for y in range(int(MOON_Y - r) - 1, int(MOON_Y + r) + 2):
        for x in range(int(MOON_X - r * ASPECT) - 1, int(MOON_X + r * ASPECT) + 2):
            a = coverage(inside, x, y)
            if a <= 0:
                continue
            dx, dy = (x + 0.5 - MOON_X) / (r * ASPECT), (y + 0.5 - MOON_Y) / r
            rr = min(1.0, dx * dx + dy * dy)
            z = math.sqrt(1 - rr)
            # Lit a little from the upper right; dark seas from noise.
            light = 0.55 + 0.35 * z + 0.12 * (dx * 0.5 - dy * 0.6)
            seas = fbm(dx * 2.2 + 7.1, dy * 2.2 + 3.3, seed=5, octaves=3)
            light -= 0.30 * smoothstep(0.50, 0.66, seas)
            for cx, cy, cr in craters:
                ex, ey = dx - cx, dy - cy
                d = math.hypot(ex, ey)
                if d < cr:
                    # Floor in shade, upper-left rim dark, lower-right rim lit.
                    light -= 0.14
                    if d > cr - 0.07:
                        light += 0.16 if ex + ey > 0 else -0.08
            c = MOON.pick(light, x, y)
            blend(canvas, x, y, c, a, ramp_indices(MOON, SKY))


def draw_stars(canvas, text_boxes):
    rng = Lcg(1225)
    placed = 0
    while placed < 130:
        x = rng.below(W)
        y = rng.below(HORIZON - 12)
        kind = rng.below(100)
        if math.hypot((x - MOON_X) / ASPECT, y - MOON_Y) < MOON_R + 22:
            continue
        if any(x0 - 3 <= x <= x1 + 3 and y0 - 3 <= y <= y1 + 3 for x0, y0, x1, y1 in text_boxes):
            continue
        placed += 1
        if kind < 70:
            canvas.put(x, y, STAR.at(rng.below(3)))
        elif kind < 92:
            canvas.put(x, y, STAR.at(3))
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                canvas.put(x + dx, y + dy, STAR.at(0))
        else:
            canvas.put(x, y, STAR.at(4))
            for d in (1, 2):
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    canvas.put(x + dx * d, y + dy * d, STAR.at(3 - d))
            for dx, dy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
                canvas.put(x + dx, y + dy, STAR.at(0))


def ridge(x, terms):
    return sum(a * math.sin(x * f + p) for a, f, p in terms)


def hill_top(x):
    return 116 + ridge(x, [(3.5, 0.024, 1.3), (2.0, 0.061, 0.2), (0.8, 0.15, 2.0)])


def field_top(x):
    return 134 + ridge(x, [(3.0, 0.017, 3.8), (1.6, 0.045, 1.0), (0.6, 0.12, 0.3)])


# Peaks of the far range: x, y of the summit, slope to the left, slope to the right.
BACK_PEAKS = [(-10, 86, 0.6, 0.6), (22, 80, 0.7, 0.55), (74, 72, 0.62, 0.7), (121, 84, 0.6, 0.66), (163, 70, 0.66, 0.6),
              (212, 80, 0.7, 0.62), (252, 76, 0.55, 0.7), (303, 72, 0.62, 0.6), (340, 84, 0.6, 0.6)]
FRONT_PEAKS = [(44, 95, 0.45, 0.4), (100, 99, 0.42, 0.45), (146, 93, 0.4, 0.48), (196, 98, 0.45, 0.42),
               (236, 94, 0.42, 0.46), (286, 97, 0.4, 0.5)]


def peak_top(peak, x):
    px, py, sl, sr = peak
    dx = x - px
    rough = 1.6 * (fbm(x * 0.22, py * 0.1, seed=px + 100, octaves=2) - 0.5)
    return py + (sr * dx if dx > 0 else -sl * dx) + rough * min(1.0, abs(dx) / 6)


def draw_range(canvas, peaks, bright, dark, haze_from, seed):
    cands = ramp_indices(SKY, SNOW)
    for x in range(W):
        xc = x + 0.5
        tops = [(peak_top(p, xc), p) for p in peaks]
        top, owner = min(tops, key=lambda t: t[0])
        for y in range(int(top) - 1, HORIZON + 6):
            a = clamp(y + 1 - top)
            if a <= 0:
                continue
            px, py = owner[0], owner[1]
            # The ridge down from the summit wanders a little; right of it the moon lights the face.
            ridge_x = px + (y - py) * 0.18 + 3 * (fbm(y * 0.15, px * 0.3, seed=seed, octaves=2) - 0.5) * (y - py) * 0.2
            lit = xc > ridge_x
            # Gullies: streaks that run down the face.
            g = fbm((xc - px) * 0.45 - (y - py) * 0.3 * (1 if lit else -1), (y - py) * 0.05, seed=seed + 5, octaves=2)
            v = bright if lit else dark
            v -= 0.10 * smoothstep(0.58, 0.78, g)
            depth = y - top
            if depth < 1.5 and lit:
                v += 0.06
            v = lerp(v, haze_from, smoothstep(4, 26, y - py + 2 - depth * 0.5) * 0.6)
            c = SNOW.pick(v, x, y, hard=1.7)
            blend(canvas, x, y, c, a, cands)


def draw_mountains(canvas):
    draw_range(canvas, BACK_PEAKS, 0.36, 0.21, 0.28, seed=40)
    draw_range(canvas, FRONT_PEAKS, 0.49, 0.29, 0.40, seed=60)


def draw_hills(canvas):
    cands = ramp_indices(SNOW)
    for x in range(W):
        top = hill_top(x + 0.5)
        slope = hill_top(x + 1.5) - hill_top(x - 0.5)
        for y in range(int(top) - 1, 140):
            a = clamp(y + 1 - top)
            if a <= 0:
                continue
            v = 0.48 + 0.16 * clamp(0.5 + slope) - 0.010 * (y - top)
            blend(canvas, x, y, SNOW.pick(v, x, y, hard=1.8), a, cands + ramp_indices(SKY))


def draw_far_trees(canvas):
    """A line of small firs along the hill crest: dark blue-green silhouettes."""
    for x, h, base in tree_line(Lcg(77), 2.0, W, hill_top, (4, 9), (1.0, 3.0), (2.5, 7.0), (12, 26), 5):
        w = h * 0.32
        for y in range(int(base - h), int(base) + 1):
            for px in range(int(x - w - 1), int(x + w + 2)):
                t = (y + 0.5 - (base - h)) / h
                half = w * t
                d = abs(px + 0.5 - x)
                if d < half and y < base:
                    shade = 1 if px + 0.5 > x else 0
                    if t < 0.35 and shade:
                        canvas.put(px, y, SNOW.at(9))
                    else:
                        canvas.put(px, y, FIR.at(shade + 1))


def drift_height(x, y):
    """Wind-laid drifts: long, low ridges running across the field."""
    top = field_top(x)
    # Further away the drifts crowd together: their phase runs with the log of the distance below the skyline.
    wob = 0.9 * fbm(x * 0.010, y * 0.02, seed=21, octaves=2)
    phase = 5.5 * math.log(max(1.0, y - top + 6)) + wob * 3
    return math.sin(phase) * (0.4 + 0.6 * fbm(x * 0.015, y * 0.03, seed=23, octaves=2))


def draw_field(canvas):
    for y in range(120, H):
        for x in range(W):
            top = field_top(x + 0.5)
            if y + 1 <= top:
                continue
            a = clamp(y + 1 - top)
            depth = (y - top) / (H - top)
            # Crests face the moon a little; their lee side falls into blue shade.
            slope = drift_height(x, y + 0.5) - drift_height(x, y - 0.5)
            v = 0.70 + 0.16 * depth - 0.07 * clamp(slope * 4.0, -1, 1)
            if y - top < 2.5:
                v += 0.08
            c = SNOW.pick(v, x, y, hard=1.4)
            blend(canvas, x, y, c, a, ramp_indices(SNOW))


FIR_STYLE = FirStyle(tier_power=1.08, overlap=0.55, width=(0.22, 0.78), jitter=(0.92, 0.16), top_width=0.18,
                     twig_min=3.0, teeth=1.4, fan=(1.8, 0.22), droop=2.5, twig_phase=0.37, saw=0.10, rag=0.8,
                     margin=(4, 4), snow_depth=2.0, snow=(0.78, 0.19, 0.06, 0.14), needles=(0.18, 0.40, 0.10),
                     tuft=0.20, tufts_from_trunk=True)


def draw_fir(canvas, cx, top, base, half_width, tiers, seed):
    """A snow-laden fir, the moon's side (right) lighter."""
    shape, trunk = fir_shape(FIR_STYLE, cx, top, base, half_width, tiers, seed)
    paint_fir(canvas, FIR_STYLE, shape, trunk, seed, FIR.pick, SNOW.pick, FIR.at(0),
              lambda u, x, y: WOOD.pick(0.15 + 0.25 * (x - cx + 1.5) / 4, x, y))


# The cottage: a gable end facing left-front and the long side facing the moon.
GROUND = 152
GABLE_L, GABLE_R, EAVE = 58, 91, 127
APEX = (74.5, 103.0)
RIDGE_END = 150
ROOF_R = 171
WALL_R = 164
WINDOWS = [(100, 134, 116, 147), (138, 134, 154, 147)]
DOOR = (68, 133, 81, GROUND)
GABLE_WINDOW = (71, 111, 78, 118)
CHIMNEY = (131, 86, 140, 112)


def log_wall(x, y, lit, seed):
    """Horizontal logs, four pixels a course: a highlight on top, a dark seam below."""
    course = (y - 1) % 4
    grain = hash2(x // 3, (y - 1) // 4, seed)
    v = lit + (0.14, 0.05, -0.04, -0.30)[course] + 0.08 * (grain - 0.5)
    if course == 2 and hash2(x, y, seed + 1) > 0.93:
        v -= 0.16  # knots and cracks
    return v


def draw_cottage(canvas):
    gable = [(GABLE_L, EAVE), APEX, (GABLE_R, EAVE), (GABLE_R, GROUND), (GABLE_L, GROUND)]
    for y in range(95, GROUND + 1):
        for x in range(GABLE_L - 6, ROOF_R + 2):
            px, py = x + 0.5, y + 0.5
            if in_polygon(px, py, gable):
                v = log_wall(x, y, 0.34, 7)
                # The gable triangle: upright boards, in the shade of the verge.
                if py < EAVE:
                    v = 0.26 + (0.10 if x % 4 == 0 else 0.02 * (x % 4)) - (0.25 if x % 4 == 3 else 0)
                    v += 0.05 * (hash2(x, y // 5, 8) - 0.5)
                canvas.put(x, y, WOOD.pick(v, x, y))
            elif GABLE_R <= px < WALL_R and EAVE <= py < GROUND:
                v = log_wall(x, y, 0.52, 9)
                canvas.put(x, y, WOOD.pick(v, x, y))
    # Log ends at the corners: the one between the walls and the far one.
    for corner in (GABLE_R, WALL_R - 1):
        for row in range(EAVE + 1, GROUND, 4):
            for dy in range(3):
                for dx in range(-1, 2):
                    x, y = corner + dx, row + dy
                    ring = (dx == 0 and dy == 1)
                    canvas.put(x, y, WOOD.at(8 if ring else (6 if dx >= 0 and dy < 2 else 4)))
            canvas.put(corner + 2 if corner == GABLE_R else corner - 2, row + 1, WOOD.at(1))
    draw_windows(canvas)
    draw_door(canvas)
    draw_roof(canvas)
    draw_chimney(canvas)
    draw_wall_drifts(canvas)
    draw_lights(canvas)


def draw_lights(canvas):
    """A string of coloured lamps sagging along the eave, and down the verge."""
    lamps = [12, 14, 10, 9]  # light red, yellow, light green, light blue of the standard colours
    hook_step = 14
    x0, x1 = GABLE_R + 3, WALL_R + 2
    k = 0
    for x in range(x0, x1 + 1):
        y = EAVE + 5 + cottage.string_sag(x, x0, hook_step, 3.0)
        canvas.put(x, y, INK.at(1))  # the wire
        if (x - x0) % 4 == 2:
            colour = lamps[k % len(lamps)]
            k += 1
            canvas.put(x, y + 1, colour)
            canvas.put(x, y + 2, colour)
            # A small glow on the logs beside the lamp.
            for gx, gy in ((x - 1, y + 1), (x + 1, y + 2)):
                c = canvas.get(gx, gy)
                if WOOD.first <= c < WOOD.first + WOOD.n - 3:
                    canvas.put(gx, gy, c + 3)


def draw_window(canvas, box, seed, curtains=True):
    x0, y0, x1, y1 = box

    def glass(x, y, d):
        # Curtains drawn to the sides; lamp light brightest towards the middle and low down.
        if curtains and (x - x0 < 2 or x1 - 1 - x < 2):
            fold = 0.2 if (x + y) % 3 == 0 else 0
            return RED.pick(0.55 - 0.35 * (y - y0) / (y1 - y0) + fold, x, y)
        return GLOW.pick(0.95 - 1.1 * d, x, y)

    cottage.window(canvas, box, (WOOD.at(2), WOOD.at(4)), WOOD.at(3), glass, 2)
    cottage.window_sill(canvas, box, seed, (SNOW.at(18), SNOW.at(14)), (0.55, SNOW.at(17)), under=SNOW.at(9))


def draw_windows(canvas):
    # Warm light on the logs around each window.
    for k, (x0, y0, x1, y1) in enumerate(WINDOWS):
        for y in range(y0 - 5, y1 + 4):
            for x in range(x0 - 5, x1 + 5):
                d = max(x0 - 1 - x, x - x1, y0 - 1 - y, y - y1, 0)
                if 0 < d <= 5 and GABLE_R < x < WALL_R and EAVE < y < GROUND:
                    if (1 - d / 5.5) * 0.8 > bayer4(x, y):
                        c = canvas.get(x, y)
                        if WOOD.first <= c < WOOD.first + WOOD.n - 2:
                            canvas.put(x, y, c + 2)
        draw_window(canvas, (x0, y0, x1, y1), k)
    draw_window(canvas, GABLE_WINDOW, 5, curtains=False)


def draw_door(canvas):
    x0, y0, x1, y1 = DOOR
    cottage.plank_door(canvas, DOOR, WOOD.at(1), WOOD, (0.30, (0.06, 0.0, -0.14)), cross=((y0 + 3, y1 - 5), 0.42))
    canvas.put(x1 - 3, y0 + 10, GOLD.at(9))  # the latch
    canvas.put(x1 - 3, y0 + 11, GOLD.at(5))
    # The wreath: a ring of greenery with red berries and a bow.
    wx, wy = (x0 + x1) / 2, y0 + 6
    cottage.wreath(canvas, wx, wy, (1.5, 3.9), FIR, (0.45, 0.12), (0.8, RED.at(4)))
    for x, y, c in ((wx - 1.5, wy + 3.5, 3), (wx + 0.5, wy + 3.5, 3), (wx - 0.5, wy + 3.5, 2), (wx - 2.5, wy + 4.5, 2),
                    (wx + 1.5, wy + 4.5, 2)):
        canvas.put(int(x), int(y), RED.at(c))


def roof_snow_value(x, y):
    base = 0.86 + 0.05 * (fbm(x * 0.08, y * 0.2, seed=30, octaves=2) - 0.5)
    return base + 0.08 * (1 - (y - APEX[1]) / (EAVE - APEX[1]))


def draw_roof(canvas):
    ax, ay = APEX
    # Snow on the long roof, thick, with a lip that hangs over the eave.
    def lip(x):
        return EAVE + 2.2 + 1.3 * math.sin(x * 0.55) + 1.0 * hash2(int(x) // 2, 0, 31)

    roof = [(ax, ay - 2.5), (RIDGE_END, ay - 2.5), (ROOF_R + 1, EAVE + 1), (GABLE_R + 4, EAVE + 1)]
    for y in range(int(ay) - 4, EAVE + 6):
        for x in range(GABLE_L - 6, int(ROOF_R) + 4):
            px, py = x + 0.5, y + 0.5
            on_roof = in_polygon(px, py, roof)
            # Along the eave, between the two corners, the lip hangs down.
            right_edge = RIDGE_END + (py - ay) * (ROOF_R - RIDGE_END) / (EAVE - ay)
            in_lip = GABLE_R + 2 <= px <= min(ROOF_R, right_edge + 1) and EAVE <= py < lip(px)
            if on_roof or in_lip:
                v = roof_snow_value(x, y)
                if in_lip and not on_roof:
                    v = 0.70 - 0.25 * (py - EAVE - 1) / 3  # the underside, out of the moonlight
                elif py > EAVE - 1.5:
                    v = 0.98
                if px > right_edge - 2.5 and px <= right_edge + 1:
                    v = 0.97  # the snow rounds over the far end
                canvas.put(x, y, SNOW.pick(v, x, y, hard=2.0))
    # The verge of the gable: a thick band of snow along both slopes.
    for y in range(int(ay) - 4, EAVE + 5):
        for x in range(GABLE_L - 6, GABLE_R + 6):
            px, py = x + 0.5, y + 0.5
            for (sx, sy), (ex, ey), outer in ((APEX, (GABLE_L - 4.0, EAVE + 1.5), -1),
                                              (APEX, (GABLE_R + 2.0, EAVE), 1)):
                # Distance to the slope line from the apex to the corner.
                lx, ly = ex - sx, ey - sy
                t = ((px - sx) * lx + (py - sy) * ly) / (lx * lx + ly * ly)
                if not -0.04 <= t <= 1.0:
                    continue
                qx, qy = sx + t * lx, sy + t * ly
                dist = math.hypot(px - qx, py - qy)
                above = (py - qy) < 0
                thick = 2.4 + 0.6 * math.sin(t * 23) if outer < 0 else 2.0
                if (above and dist < thick) or (not above and dist < 1.6):
                    v = 0.93 if above else 0.55
                    if outer < 0 and above and dist > thick - 1.0:
                        v = 0.70
                    canvas.put(x, y, SNOW.pick(v, x, y))
    # Icicles under the eave and the verge's foot.
    cottage.icicles(canvas, Lcg(99), list(range(GABLE_R + 3, int(ROOF_R) - 2)) + list(range(GABLE_L - 3, GABLE_L + 3)),
            lambda x: int(lip(x + 0.5)) if x > GABLE_R else EAVE + 3, 4, 6, (SNOW.at(19), SNOW.at(16), SNOW.at(12)))


def draw_chimney(canvas):
    x0, y0, x1, y1 = CHIMNEY
    # Stones of varied length in courses of varied height.
    course_tops = []
    y = y0
    k = 0
    while y < y1:
        course_tops.append(y)
        y += 3 + (1 if hash2(k, 1, 41) > 0.6 else 0)
        k += 1
    for k, cy in enumerate(course_tops):
        ch = (course_tops[k + 1] if k + 1 < len(course_tops) else y1) - cy
        joints = []
        x = x0 + int(hash2(k, 2, 42) * 3)
        while x < x1:
            joints.append(x)
            x += 3 + int(hash2(k, x, 43) * 3)
        for y in range(cy, cy + ch):
            for x in range(x0, x1):
                stone = sum(1 for j in joints if j <= x)
                v = 0.52 + 0.28 * (x - x0) / (x1 - x0) + 0.16 * (hash2(stone, k, 40) - 0.5)
                if y == cy + ch - 1 or x in joints:
                    v = 0.18 + 0.14 * (x - x0) / (x1 - x0)
                elif y == cy:
                    v += 0.08
                if x == x0:
                    v -= 0.18
                canvas.put(x, y, STONE.pick(v, x, y))
    cottage.chimney_snow(canvas, CHIMNEY, (SNOW.at(19), SNOW.at(19), SNOW.at(15), SNOW.at(10)), (2, 1, SNOW.at(18)))


def draw_smoke(canvas, avoid_top):
    """A thin plume from the chimney that drifts to the left and thins out."""
    x0, y0, x1, y1 = CHIMNEY
    smoke_rgb = (38, 40, 48)
    cands = ramp_indices(SKY, SMOKE)
    for y in range(avoid_top, y0 - 2):
        rise = (y0 - 3 - y)  # pixels above the chimney's top
        # The plume's centre line bends to the left with height; it widens and fades.
        cx = (x0 + x1) / 2 - 0.010 * rise * rise - 1.5 * math.sin(rise * 0.12)
        width = 2.2 + rise * 0.11
        fade = clamp(1 - rise / 52.0) ** 1.3
        for x in range(int(cx - width * 2.5) - 1, int(cx + width * 2.5) + 2):
            d = abs(x + 0.5 - cx) / width
            wisp = fbm(x * 0.18, y * 0.22, seed=50, octaves=3)
            k = fade * math.exp(-d * d) * (0.55 + 0.9 * (wisp - 0.5)) * 0.85
            if k < 0.04:
                continue
            k += (bayer4(x, y) - 0.5) * 0.22
            mixed = over(PALETTE[canvas.get(x, y)], smoke_rgb, clamp(k))
            canvas.put(x, y, nearest(mixed, cands))


def draw_wall_drifts(canvas):
    """Snow heaped against the walls and the door step."""
    for x in range(GABLE_L - 4, WALL_R + 6):
        h = max(3.0, 3.0 + 1.8 * math.sin(x * 0.21 + 1.0) + 1.2 * math.sin(x * 0.53))
        if DOOR[0] - 1 <= x <= DOOR[2]:
            h = 1.5
        for y in range(int(GROUND - h), GROUND + 2):
            v = 0.88 if y <= GROUND - h + 1.5 else 0.78
            canvas.put(x, y, SNOW.pick(v, x, y))


def draw_window_light(canvas):
    """Lamp light from the windows falls on the snow in front of the wall."""
    for x0, y0, x1, y1 in WINDOWS:
        for y in range(GROUND + 1, GROUND + 26):
            dist = y - (GROUND - 3)
            # The patch widens and leans to the right as it comes forward.
            left = x0 - 1 - dist * 0.10
            right = x1 + 1 + dist * 0.85
            for x in range(int(left) - 2, int(right) + 3):
                edge = min(x + 0.5 - left, right - x - 0.5)
                k = clamp(1 - dist / 28.0) ** 1.3 * smoothstep(-2.0, 4.0 + dist * 0.3, edge) * 1.15
                # The window's cross throws its shadow into the patch.
                u = (x + 0.5 - left) / (right - left)
                if abs(u - 0.5) < 0.05 + 0.5 / (right - left) or abs(dist - 13) < 1.2:
                    k *= 0.45
                if k <= 0.02:
                    continue
                c = canvas.get(x, y)
                if not SNOW.owns(c):
                    continue
                k = clamp(k + (bayer4(x, y) - 0.5) * 0.25)
                mixed = over(PALETTE[c], (63, 54, 34), k * 0.85)
                canvas.put(x, y, nearest(mixed, ramp_indices(SNOW) + [WARM.at(i) for i in range(2, WARM.n)]))


def draw_path(canvas):
    """Footprints from the door out towards the viewer."""
    door_x = (DOOR[0] + DOOR[2]) / 2

    def centre(y):
        t = (y - GROUND) / (H - GROUND)
        return door_x + 26 * t + 14 * t * t

    # Footprints, alternating left and right, bigger as they come closer.
    y = GROUND + 3.0
    step = 0
    while y < H - 1:
        t = (y - GROUND) / (H - GROUND)
        size = 0.9 + 1.6 * t
        cx = centre(y) + (1.6 + 2.4 * t) * (1 if step % 2 else -1)
        for py in range(int(y - size) - 1, int(y + size) + 2):
            for px in range(int(cx - size * 0.8) - 1, int(cx + size * 0.8) + 2):
                c = canvas.get(px, py)
                if not SNOW.owns(c):
                    continue
                d = math.hypot((px + 0.5 - cx) / (size * 0.8), (py + 0.5 - y) / size)
                if d < 1:
                    # The dent: its upper wall in shade, the floor a little lighter.
                    canvas.put(px, py, max(SNOW.first, c - (4 if py + 0.5 < y else 2)))
                elif d < 1.45 and py + 0.5 > y:
                    canvas.put(px, py, min(SNOW.first + SNOW.n - 1, c + 2))
        y += 3.0 + 6.5 * t
        step += 1


def draw_ground_shadow(canvas, cx, base, half_width, length):
    """The moon is high on the right: shadows lie on the snow to the left."""
    for y in range(int(base - 4), int(base + 5)):
        for x in range(int(cx - half_width - length) - 2, int(cx + half_width) + 2):
            dx = (x + 0.5 - (cx - length * 0.5)) / (half_width + length * 0.5)
            dy = (y + 0.5 - base) / 3.2
            d = dx * dx + dy * dy
            if d >= 1:
                continue
            c = canvas.get(x, y)
            if SNOW.owns(c):
                # Darker towards the middle, in whole ramp steps with a dithered seam.
                steps = 5.0 * clamp((1 - d) * 2.2)
                n = int(steps) + (1 if steps - int(steps) > bayer4(x, y) else 0)
                canvas.put(x, y, max(SNOW.first, c - n))


def draw_snowman(canvas, cx, base):
    balls = [(base - 10.0, 10.0), (base - 25.5, 7.5), (base - 37.5, 5.5)]
    for k, (by, r) in enumerate(balls):
        rx = r * ASPECT
        upper = balls[k + 1] if k + 1 < len(balls) else None

        def inside(px, py, by=by, r=r, rx=rx):
            return ((px - cx) / rx) ** 2 + ((py - by) / r) ** 2 < 1

        for y in range(int(by - r) - 1, int(by + r) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                a = coverage(inside, x, y)
                if a <= 0:
                    continue
                nx, ny = (x + 0.5 - cx) / rx, (y + 0.5 - by) / r
                nz = math.sqrt(max(0.0, 1 - nx * nx - ny * ny))
                # Moonlight from the upper right and a little from the front.
                light = clamp(0.55 * nx - 0.55 * ny + 0.62 * nz)
                v = 0.28 + 0.70 * light
                if nx < -0.55 and ny > -0.3:
                    v += 0.07  # light bounced off the snow on the shaded rim
                if nx * nx + ny * ny > 0.8 and nx - ny < -0.2:
                    v -= 0.12  # the rim turned away
                if upper is not None:
                    uy, ur = upper
                    urx = ur * ASPECT
                    du = ((x + 0.5 - cx) / urx) ** 2 + ((y + 0.5 - uy) / ur) ** 2
                    if du < 1.7:
                        v -= 0.28 * clamp((1.7 - du) * 1.5)  # shade under the ball above
                blend(canvas, x, y, SNOW.pick(v, x, y), a, ramp_indices(SNOW, SKY))
    hy, hr = balls[2]
    my, mr = balls[1]
    # Coal eyes, mouth and buttons.
    for x, y in ((cx - 3, hy - 2), (cx + 2, hy - 2)):
        canvas.put(int(x), int(y), INK.at(0))
        canvas.put(int(x) + 1, int(y), INK.at(1))
    for k in range(5):
        canvas.put(int(cx - 3 + k * 1.5), int(hy + 2 + (1 if 0 < k < 4 else 0)), INK.at(1))
    for k in range(3):
        canvas.put(int(cx), int(my - 3 + k * 3), INK.at(0))
        canvas.put(int(cx) + 1, int(my - 3 + k * 3), INK.at(2))
    # Carrot nose, pointing left towards the cottage.
    for k in range(5):
        x = int(cx - 1 - k)
        canvas.put(x, int(hy), CARROT.at(1 if k < 3 else 0))
        if k < 2:
            canvas.put(x, int(hy) - 1, CARROT.at(2))
    # Scarf round the neck, its end hanging down on the right.
    neck = int(my - mr + 1)
    for y in range(neck - 2, neck + 1):
        for x in range(int(cx - 6), int(cx + 7)):
            stripe = (x + y) % 4 == 0
            canvas.put(x, y, RED.at(1 if stripe else (3 if y == neck - 2 else 2)))
    for y in range(neck + 1, neck + 8):
        for x in range(int(cx + 3), int(cx + 6)):
            if y == neck + 7 and (x + y) % 2:
                continue
            canvas.put(x, y, RED.at(1 if (y % 3 == 0) else (3 if x == int(cx + 5) else 2)))
    # Top hat.
    top = int(hy - hr)
    for y in range(top - 8, top + 1):
        half = 7 if y >= top - 1 else 4
        for x in range(int(cx - half), int(cx + half) + 1):
            v = 0 if x < cx + half - 2 else 1
            if y in (top - 3, top - 2) and half == 4:
                canvas.put(x, y, RED.at(2 if x < cx + 2 else 3))
                continue
            canvas.put(x, y, INK.at(v + (1 if y == top - 8 else 0)))
    for x in range(int(cx - 4), int(cx + 5)):
        canvas.put(x, top - 9, SNOW.at(18 if x > cx - 3 else 14))
    twig_arms(canvas, cx, mr * ASPECT - 1, my - 1.0, 0.55, lambda side: WOOD.at(1 if side < 0 else 3),
              lambda side: WOOD.at(2))


def draw_sled(canvas, left, runner_y):
    """A wooden sled, its runners curled up at the front, a present on it."""
    length = 26
    # Runners: a dark iron strip with a curl at the front (left).
    for x in range(left + 3, left + length):
        canvas.put(x, runner_y, STONE.at(1))
        canvas.put(x, runner_y - 1, STONE.at(3 if x > left + 12 else 2))
    for x, y in ((left + 2, runner_y - 1), (left + 1, runner_y - 2), (left + 1, runner_y - 3), (left + 1, runner_y - 4),
                 (left + 2, runner_y - 5), (left + 3, runner_y - 5), (left + 4, runner_y - 4)):
        canvas.put(x, y, STONE.at(3))
    # Struts and the deck of slats.
    for x in (left + 6, left + 14, left + 22):
        for y in range(runner_y - 4, runner_y - 1):
            canvas.put(x, y, WOOD.at(3))
            canvas.put(x + 1, y, WOOD.at(1))
    for x in range(left + 4, left + length + 1):
        canvas.put(x, runner_y - 6, WOOD.at(8 if x > left + 10 else 7))
        canvas.put(x, runner_y - 5, WOOD.at(5))
        canvas.put(x, runner_y - 4, WOOD.at(2))
    # The present: red paper, a gold ribbon and bow, snow on its lid.
    bx0, bx1, by1 = left + 12, left + 21, runner_y - 7
    by0 = by1 - 6
    for y in range(by0, by1 + 1):
        for x in range(bx0, bx1 + 1):
            ribbon = x == (bx0 + bx1) // 2 or y == by0 + 3
            if ribbon:
                canvas.put(x, y, GOLD.at(9 if x > bx0 + 4 else 7))
            else:
                canvas.put(x, y, RED.at(3 if x > bx0 + 5 else 2) if y > by0 else RED.at(4))
    mid = (bx0 + bx1) // 2
    for x, y, c in ((mid - 2, by0 - 1, 8), (mid - 1, by0 - 2, 10), (mid + 1, by0 - 2, 10), (mid + 2, by0 - 1, 8),
                    (mid, by0 - 1, 11)):
        canvas.put(x, y, GOLD.at(c))
    for x in range(bx0, bx1 + 1):
        if x not in range(mid - 2, mid + 3):
            canvas.put(x, by0, SNOW.at(19 if x > bx0 + 2 else 16))
    # Snow along the deck.
    for x in range(left + 4, left + length + 1):
        if not bx0 <= x <= bx1 and hash2(x, 5, 90) > 0.4:
            canvas.put(x, runner_y - 7, SNOW.at(18))


def draw_foreground_bank(canvas):
    """A drift across the bottom edge, in shade, with a moonlit crest."""
    def crest(x):
        return 191.5 + 2.5 * math.sin(x * 0.028 + 0.8) + 1.5 * math.sin(x * 0.071 + 2.0) + 0.6 * math.sin(x * 0.23)

    snow_bank(canvas, crest, SNOW, 0.97, 0.05, 2)


def draw_snowfall(canvas, boxes):
    """Flakes drifting down in front of everything: far ones small and faint."""
    rng = Lcg(2412)
    for _ in range(170):
        x = rng.below(W)
        y = rng.below(H)
        kind = rng.below(10)
        if any(x0 - 2 <= x <= x1 + 2 and y0 - 2 <= y <= y1 + 2 for x0, y0, x1, y1 in boxes):
            continue
        if kind < 6:
            c = canvas.get(x, y)
            dark = any(r.owns(c) for r in (SKY, FIR, WOOD))
            canvas.put(x, y, STAR.at(2) if dark else SNOW.at(19))
        elif kind < 9:
            canvas.put(x, y, SNOW.at(19))
            canvas.put(x + 1, y, SNOW.at(15))
            canvas.put(x, y + 1, SNOW.at(14))
            canvas.put(x + 1, y + 1, SNOW.at(12))
        else:
            canvas.put(x, y, 255)
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                canvas.put(x + dx, y + dy, SNOW.at(15))


def draw_sparkles(canvas):
    rng = Lcg(808)
    for _ in range(60):
        x = rng.below(W)
        y = GROUND + rng.below(H - GROUND)
        c = canvas.get(x, y)
        if SNOW.first + 12 <= c < SNOW.first + SNOW.n:
            canvas.put(x, y, 255)
            if rng.below(4) == 0:
                canvas.put(x - 1, y, SNOW.at(19))
                canvas.put(x + 1, y, SNOW.at(19))


# --- lettering ---------------------------------------------------------------

TITLE_GLYPHS = {
    "M": ["###.......###",
          "####.....####",
          "#####...#####",
          "######.######",
          "###.#####.###",
          "###..###..###",
          "###...#...###",
          "###.......###",
          "###.......###",
          "###.......###",
          "###.......###",
          "###.......###",
          "###.......###"],
    "E": ["##########",
          "##########",
          "###.......",
          "###.......",
          "###.......",
          "#########.",
          "#########.",
          "###.......",
          "###.......",
          "###.......",
          "###.......",
          "##########",
          "##########"],
    "R": ["#########..",
          "##########.",
          "###....####",
          "###.....###",
          "###.....###",
          "###....####",
          "##########.",
          "#########..",
          "###...###..",
          "###....###.",
          "###....####",
          "###.....###",
          "###.....###"],
    "Y": ["###.....###",
          "###.....###",
          ".###...###.",
          ".###...###.",
          "..###.###..",
          "...#####...",
          "....###....",
          "....###....",
          "....###....",
          "....###....",
          "....###....",
          "....###....",
          "....###...."],
    "C": ["..########.",
          ".##########",
          "####.....##",
          "###........",
          "###........",
          "###........",
          "###........",
          "###........",
          "###........",
          "###........",
          "####.....##",
          ".##########",
          "..########."],
    "H": ["###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###########",
          "###########",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###"],
    "I": ["###"] * 13,
    "S": ["..#######.",
          ".#########",
          "###.....##",
          "###.......",
          "###.......",
          ".######...",
          "..#######.",
          "......####",
          ".......###",
          ".......###",
          "##.....###",
          "#########.",
          ".#######.."],
    "T": ["###########",
          "###########"] + ["....###...."] * 11,
    "A": ["...#####...",
          "..#######..",
          ".####.####.",
          "####...####",
          "###.....###",
          "###.....###",
          "###.....###",
          "###########",
          "###########",
          "###.....###",
          "###.....###",
          "###.....###",
          "###.....###"],
}

# The art kit's 5 x 7 capitals with its narrow I, and the end screen's own D, N, W and Y.
SMALL_GLYPHS = {ch: NARROW.get(ch, GLYPHS[ch]) for ch in "ACEFHIORSTUX"}
SMALL_GLYPHS.update({
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
})


def measure(text, glyphs, gap, space):
    return text_pixels(text, glyphs, gap, space)[1]


def draw_title(canvas, text, left, top):
    """Big golden letters with a dark rim, a drop shadow, a light top-left bevel,
    softened inner corners and snow lying on every upward edge."""
    mask, width = text_pixels(text, TITLE_GLYPHS, 2, 7)
    height = len(TITLE_GLYPHS["M"])
    inside = lambda x, y: (x, y) in mask
    near = set()
    for (x, y) in mask:
        for dy in range(-1, 3):
            for dx in range(-1, 3):
                near.add((x + dx, y + dy))
    # Drop shadow (down and right) and rim.
    for (x, y) in near:
        if inside(x, y):
            continue
        rim = any(inside(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        shadow = inside(x - 1, y - 2) or inside(x - 2, y - 2) or inside(x - 1, y - 1)
        if rim:
            canvas.put(left + x, top + y, GOLD.at(0))
        elif shadow:
            canvas.put(left + x, top + y, INK.at(0))
    for (x, y) in mask:
        t = y / (height - 1)
        v = 0.95 - 0.62 * t
        edge_tl = not inside(x - 1, y) or not inside(x, y - 1)
        edge_br = not inside(x + 1, y) or not inside(x, y + 1)
        if edge_tl and not edge_br:
            v += 0.16
        elif edge_br and not edge_tl:
            v -= 0.14
        canvas.put(left + x, top + y, GOLD.pick(v, x, y))
    # Inner corners of the rim get a half tone between rim and fill.
    for (x, y) in near:
        if inside(x, y):
            continue
        n = sum(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        if n >= 2 and not (inside(x - 1, y) and inside(x + 1, y)) and not (inside(x, y - 1) and inside(x, y + 1)):
            canvas.put(left + x, top + y, GOLD.at(2 + int(3 * (1 - y / height))))
    # Snow on the tops: one or two pixels over every edge that faces up.
    for (x, y) in mask:
        if inside(x, y - 1) or y > 1:
            continue
        deep = hash2(x // 2, y, 71) > 0.45
        canvas.put(left + x, top + y - 1, SNOW.at(19 if hash2(x, y, 72) > 0.3 else 17))
        canvas.put(left + x, top + y, SNOW.at(15 if deep else 13))
        if deep and hash2(x, y, 73) > 0.5:
            canvas.put(left + x, top + y - 2, SNOW.at(18))
    return (left - 2, top - 3, left + width + 2, top + height + 2)


def draw_small_text(canvas, text, left, top, highlight_from):
    """The farewell line: pale ice letters with a dark shadow; the letters from
    index highlight_from on in gold."""
    x = left
    box = (left - 1, top - 1, left + measure(text, SMALL_GLYPHS, 1, 4) + 2, top + 9)
    for i, ch in enumerate(text):
        if ch == " ":
            x += 4
            continue
        rows = SMALL_GLYPHS[ch]
        for gy, row in enumerate(rows):
            for gx, c in enumerate(row):
                if c == "#":
                    for sx, sy in ((1, 1), (1, 0), (0, 1)):
                        nx, ny = gx + sx, gy + sy
                        if not (0 <= ny < len(rows) and 0 <= nx < len(row) and rows[ny][nx] == "#"):
                            canvas.put(x + nx, top + ny, INK.at(0))
        for gy, row in enumerate(rows):
            for gx, c in enumerate(row):
                if c == "#":
                    if i >= highlight_from:
                        canvas.put(x + gx, top + gy, GOLD.at(11 - gy))
                    else:
                        canvas.put(x + gx, top + gy, SNOW.at(19 - gy // 2))
        x += len(rows[0]) + 1
    return box


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "endpic.png")
    canvas = Canvas(W, H)
    draw_sky(canvas)
    title = "MERRY CHRISTMAS"
    line = "SEE YOU IN THE NEXT ISSUE OF SNOWDRIFT"
    line_w = measure(line, SMALL_GLYPHS, 1, 4)
    title_w = measure(title, TITLE_GLYPHS, 2, 7)
    line_left = 14
    centre = line_left + line_w / 2
    title_box = (int(centre - title_w / 2) - 3, 6, int(centre + title_w / 2) + 3, 24)
    line_box = (line_left - 1, 30, line_left + line_w + 2, 39)
    draw_stars(canvas, [title_box, line_box])
    draw_moon(canvas)
    draw_mountains(canvas)
    draw_hills(canvas)
    draw_far_trees(canvas)
    draw_field(canvas)
    draw_smoke(canvas, 40)
    draw_sparkles(canvas)
    draw_path(canvas)
    for cx, base, half, length in ((186, 150, 10, 14), (250, 160, 18, 24), (296, 176, 22, 26), (26, 180, 24, 20)):
        draw_ground_shadow(canvas, cx, base, half, length)
    draw_ground_shadow(canvas, 110, GROUND + 2, 56, 10)
    draw_cottage(canvas)
    draw_window_light(canvas)
    draw_fir(canvas, 204, 116, 143, 8, 3, seed=6)
    draw_fir(canvas, 186, 104, 150, 12, 4, seed=4)
    draw_fir(canvas, 250, 80, 160, 21, 5, seed=2)
    draw_fir(canvas, 296, 58, 176, 28, 7, seed=3)
    draw_fir(canvas, 26, 50, 180, 30, 7, seed=1)
    draw_ground_shadow(canvas, 222, 186, 12, 16)
    draw_snowman(canvas, 222, 186)
    draw_ground_shadow(canvas, 152, 181, 12, 8)
    draw_sled(canvas, 140, 180)
    draw_foreground_bank(canvas)
    draw_snowfall(canvas, [title_box, line_box, (MOON_X - 18, MOON_Y - 15, MOON_X + 18, MOON_Y + 15)])
    draw_title(canvas, title, int(centre - title_w / 2), 9)
    draw_small_text(canvas, line, line_left, 31, line.index("SNOWDRIFT"))
    save_png(canvas.image(), out, PALETTE)


if __name__ == "__main__":
    main()
