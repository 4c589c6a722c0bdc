"""Scene 2: the title picture of the magazine's Christmas issue, and the frame laid over the letter
strip below it."""
import math
import random

from artkit.coverage import Shape
from artkit.dither import bayer8
from pixelkit import Canvas, sphere_light
from lettering import logo_mask, logo_width, small_text_mask, small_text_width

W, TITLE_H, FRAME_H = 320, 151, 49
LOGO = dict(text="SNOWDRIFT", unit=4.2, gap=1.0, slant=0.2, top=46)
SUBTITLE = dict(text="CHRISTMAS ISSUE", scale=2, spacing=1, top=100)
FRAME_TRANSPARENT = 254


CANDLES = ((30, 112, 4.5), (290, 112, 4.5), (44, 123, 3.5), (276, 123, 3.5))   # centre x, top, radius


def draw_backdrop(cv, col):
    """Deep velvet purple, glowing softly behind the logo and round the candle flames."""
    purple = col["purple"]
    for y in range(cv.h):
        for x in range(cv.w):
            d2 = ((x - 160) / 150) ** 2 + ((y - 70) / 58) ** 2
            v = 0.1 + 0.62 * math.exp(-d2 * 1.5) + 0.08 * y / cv.h
            for cx, top, _ in CANDLES:
                v += 0.5 * math.exp(-((x - cx) ** 2 + ((y - top + 7) * 1.1) ** 2) / 260)
            cv.put(x, y, purple.pick(v, x, y))


def draw_stars(cv, col, rng):
    gold, snow = col["gold"], col["snow"]
    for _ in range(90):
        x, y = rng.randrange(W), rng.randrange(20, 135)
        if rng.random() < 0.7:
            cv.put(x, y, gold.at(rng.randrange(6, 11)) if rng.random() < 0.5 else snow.at(rng.randrange(11, 17)))
        else:
            cv.put(x, y, gold.at(11))
            cv.glow(x, y, gold.at(8), 0.6)


def sparkle(cv, col, x, y, arm, ramp="snow"):
    r = col[ramp]
    cv.rays(x, y, arm, r.at(r.n - 1), (0.3, 0.7))
    for dx, dy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        cv.put(x + dx, y + dy, cv.colours.mix(r.at(r.n - 2), cv.get(x + dx, y + dy), 0.45))


def swag_path(x0, x1, y0, sag):
    mid, half = (x0 + x1) / 2, (x1 - x0) / 2
    return [(x, y0 + sag * (1 - ((x - mid) / half) ** 2)) for x in range(int(x0), int(x1) + 1)]


def draw_garland(cv, col, rng, path, thickness, density=1.0):
    """Fir garland from needle strokes: dark needles deep inside, lit tips on top, a dusting of snow."""
    green, snow, brown = col["green"], col["snow"], col["brown"]
    for (x0, y0), (x1, y1) in zip(path, path[1:]):
        cv.put(int(x0), int(y0), brown.at(3))
    layers = ((range(1, 4), 1.0, 3.2), (range(4, 8), 0.8, 2.4), (range(8, 13), 0.45, 1.6))
    for shades, amount, count in layers:
        for i in range(0, len(path), 2):
            px, py = path[i]
            for _ in range(int(count * density + rng.random())):
                a = rng.random() * math.tau
                if shades.start >= 8 and math.sin(a) > 0.3:
                    a = -a
                off = rng.random() * thickness * 0.25
                bx, by = px + math.cos(a) * off * 0.5, py + math.sin(a) * off * 0.5
                length = (0.35 + 0.65 * rng.random()) * thickness * 0.55 * amount + 1.5
                ex, ey = bx + math.cos(a) * length, by + math.sin(a) * length
                shade = shades[rng.randrange(len(shades))] - (1 if ey > py + 1 else 0)
                cv.line([(bx, by), (ex, ey)], green.at(shade))
    for i in range(0, len(path), 3):
        px, py = path[i]
        if rng.random() < 0.5:
            sx, sy = int(px + rng.uniform(-3, 3)), int(py - thickness * 0.35 - rng.random() * 2)
            cv.put(sx, sy, snow.at(19))
            cv.put(sx + 1, sy, snow.at(15))


def draw_bauble(cv, col, cx, cy, r, ramp_name, string_top=None):
    ramp, gold = col[ramp_name], col["gold"]
    if string_top is not None:
        for y in range(int(string_top), int(cy - r)):
            cv.put(int(cx), y, gold.at(7 if y % 2 else 5))

    def colour(x, y):
        nx, ny = (x + 0.5 - cx) / r, (y + 0.5 - cy) / r
        v = 0.12 + 0.85 * sphere_light(nx, ny) + 0.25 * max(0.0, ny - 0.55)
        return ramp.band(v, x, y, 0.3)

    cv.paint(Shape(W, cv.h).ellipse(cx, cy, r, r).coverage(), colour)
    hx, hy = int(cx - r * 0.42), int(cy - r * 0.45)
    cv.put(hx, hy, 255)
    if r > 4:
        cv.put(hx + 1, hy, ramp.at(ramp.n - 2))
        cv.put(hx, hy + 1, ramp.at(ramp.n - 2))
    cv.paint(Shape(W, cv.h).rect(cx - 1.6, cy - r - 1.6, cx + 1.6, cy - r + 0.8).coverage(),
             lambda x, y: gold.band(0.85 - 0.4 * (x + 0.5 - cx + 1.6) / 3.2, x, y))


def draw_bow(cv, col, cx, cy):
    red = col["red"]
    shape = Shape(W, cv.h)
    shape.polygon([(cx, cy), (cx - 7, cy - 4), (cx - 8, cy + 2)])
    shape.polygon([(cx, cy), (cx + 7, cy - 4), (cx + 8, cy + 2)])
    shape.polygon([(cx - 1, cy), (cx - 5, cy + 9), (cx - 2, cy + 8), (cx + 0.5, cy + 1)])
    shape.polygon([(cx + 1, cy), (cx + 5, cy + 9), (cx + 2, cy + 8), (cx - 0.5, cy + 1)])

    def colour(x, y):
        v = 0.55 - 0.2 * (y - cy) / 9 + 0.25 * (abs(x - cx) < 4) * (y < cy)
        return red.band(v, x, y)
    cv.paint(shape.coverage(), colour)
    cv.paint(Shape(W, cv.h).ellipse(cx, cy, 2, 1.8).coverage(), lambda x, y: red.band(0.85, x, y))


def holly_leaf(cx, cy, angle, length, width):
    """Outline of a spiky holly leaf pointing along `angle` from its stem at (cx, cy): points
    stand out along both edges with deep notches between them, and the tip ends in a point."""
    ca, sa = math.cos(angle), math.sin(angle)
    spikes = 3 if length < 14 else 4
    side = [(0.0, 0.3)]
    for i in range(spikes):
        t_notch = (i + 0.5) / (spikes + 0.5)
        t_spike = (i + 1) / (spikes + 0.5)
        side.append((t_notch * length, width * 0.5 * math.sin(math.pi * t_notch) ** 0.6))
        side.append((t_spike * length, width * 1.1 * math.sin(math.pi * min(0.5, t_spike * 0.9)) ** 0.5
                     * (1.0 if t_spike < 0.8 else 0.7)))
    side.append((length, 0.0))
    points = side + [(u, -v) for u, v in reversed(side[:-1])]
    return [(cx + u * ca - v * sa, cy + u * sa + v * ca) for u, v in points]


def draw_holly(cv, col, cx, cy, leaves, berries, scale=1.0):
    """Glossy spiky leaves with a dark edge and a pale vein, and a cluster of berries."""
    green, red = col["green"], col["red"]
    for angle, length, width in leaves:
        a = math.radians(angle)
        ca, sa = math.cos(a), math.sin(a)
        length, width = length * scale, width * scale
        leaf = set(Shape(W, cv.h).polygon(holly_leaf(cx, cy, a, length, width)).pixels(150))
        for x, y in dilate(leaf, diagonal=False) - leaf:
            cv.put(x, y, green.at(0))
        for x, y in leaf:
            v = -(x + 0.5 - cx) * sa + (y + 0.5 - cy) * ca
            u = (x + 0.5 - cx) * ca + (y + 0.5 - cy) * sa
            side = v if ca >= 0 else -v
            cv.put(x, y, green.band(0.66 - 0.34 * side / width - 0.2 * u / length, x, y))
        for k in range(2, int(length * 0.8)):
            p = (int(cx + 0.5 + k * ca), int(cy + 0.5 + k * sa))
            if p in leaf:
                cv.put(*p, green.at(15 if k < length * 0.55 else 13))
    r = 2.2 * scale
    balls = [(cx + bx * scale, cy + by * scale) for bx, by in berries]
    pixels = [set(Shape(W, cv.h).ellipse(x, y, r, r).pixels()) for x, y in balls]
    every = set().union(*pixels)
    for px, py in dilate(every, diagonal=False) - every:
        cv.put(px, py, red.at(0))
    for (x, y), berry in zip(balls, pixels):
        for px, py in berry:
            light = sphere_light((px + 0.5 - x) / r, (py + 0.5 - y) / r)
            rim = any((px + dx, py + dy) not in berry for dx, dy in ((1, 0), (0, 1)))
            cv.put(px, py, red.band(0.15 + 0.85 * light - (0.2 if rim else 0), px, py))
        cv.put(int(x - r * 0.4), int(y - r * 0.45), 255)


HOLLY_SPRIG = ([(-165, 13, 4.0), (-120, 12, 3.8), (-20, 13, 4.0), (-62, 11, 3.6)], [(-2, -1.5), (2, -2), (0, 1.2)])


def draw_candle(cv, col, cx, top, bottom, r, rng):
    red, warm, brown = col["red"], col["warm"], col["brown"]
    glow_r = 7
    fy = top - 7
    for y in range(int(fy - glow_r), int(fy + glow_r)):
        for x in range(int(cx - glow_r), int(cx + glow_r)):
            d = math.hypot(x + 0.5 - cx, (y + 0.5 - fy) * 0.8) / glow_r
            if d < 1 and cv.inside(x, y) and (1 - d) * 1.2 > bayer8(x, y):
                cv.put(x, y, cv.colours.mix(warm.at(11), cv.get(x, y), 0.35))
    drips = {int(cx + rng.uniform(-r + 1, r - 1)): rng.randrange(4, 10) for _ in range(2)}
    drips[int(cx - r + 1)] = 3

    def body(x, y):
        nx = (x + 0.5 - cx) / r
        v = 0.16 + 0.72 * sphere_light(nx * 0.95, -0.2)
        drip = drips.get(x, 0)
        if y - top < drip:
            v += 0.22 if y - top < drip - 1 else 0.1
        return red.band(v, x, y)
    cv.paint(Shape(W, cv.h).rect(cx - r, top, cx + r, bottom).coverage(), body)
    cv.paint(Shape(W, cv.h).ellipse(cx, top + 0.6, r, 1.5).coverage(),
             lambda x, y: red.band(0.95 if y < top + 0.5 else 0.6, x, y))
    cv.put(int(cx), int(top) - 1, brown.at(1))
    cv.put(int(cx), int(top) - 2, brown.at(3))
    fy = top - 6.5
    flame = Shape(W, cv.h).ellipse(cx, fy, 2.3, 3.0).polygon([(cx - 2.2, fy - 0.5), (cx + 2.2, fy - 0.5),
                                                              (cx + 0.4, fy - 7.5), (cx - 0.2, fy - 7.5)])

    def flame_colour(x, y):
        d = math.hypot((x + 0.5 - cx) / 2.3, (y + 0.5 - fy) / 4.2)
        return warm.at(15 - int(d * 9))
    cv.paint(flame.coverage(), flame_colour)


def draw_logo(cv, col, rng):
    ice, snow, purple = col["ice"], col["snow"], col["purple"]
    width = logo_width(LOGO["text"], LOGO["gap"], LOGO["slant"]) * LOGO["unit"]
    x0 = round((W - width) / 2) - 2
    top, unit = LOGO["top"], LOGO["unit"]
    height = 10 * unit
    letters = logo_mask(LOGO["text"], x0, top, unit, LOGO["gap"], LOGO["slant"], W, cv.h)
    caps = snow_caps(letters, rng)
    body = letters | caps
    ring = dilate(body) - body
    shadow = {(x + 4, y + 4) for x, y in dilate(body)} - body - ring
    for x, y in shadow:
        cv.put(x, y, purple.at(0) if (x, y - 1) in shadow or (x - 1, y) in shadow else purple.at(1))
    for x, y in ring:
        cv.put(x, y, ice.at(0))

    def chrome(t):
        if t < 0.5:
            return 0.3 + 0.62 * (t / 0.5) ** 1.4
        if t < 0.56:
            return 1.0
        return 0.18 + 0.5 * ((t - 0.56) / 0.44) ** 0.9

    for x, y in letters:
        v = chrome((y + 0.5 - top) / height)
        tl = edge_distance(letters, x, y, -1, -1)
        br = edge_distance(letters, x, y, 1, 1)
        v += {1: 0.32, 2: 0.14}.get(tl, 0) - {1: 0.3, 2: 0.12}.get(br, 0)
        cv.put(x, y, ice.pick(v, x, y))
    for x, y in caps:
        below = sum(1 for k in range(1, 4) if (x, y + k) in caps)
        cv.put(x, y, snow.band(0.98 - 0.16 * below - (0.2 if (x + 1, y) not in body else 0), x, y))
    for x, y in icicles(letters, caps, rng):
        cv.put(x, y, snow.at(19) if (x, y - 1) in caps else ice.at(14))
    return body | ring | shadow


def dilate(pixels, diagonal=True):
    steps = [(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1) if diagonal or not (dx and dy)]
    return {(x + dx, y + dy) for x, y in pixels for dx, dy in steps}


def edge_distance(mask, x, y, dx, dy, limit=3):
    for k in range(1, limit + 1):
        if (x + dx * k, y + dy * k) not in mask or (x + dx * k, y) not in mask or (x, y + dy * k) not in mask:
            return k
    return limit + 1


def snow_caps(letters, rng):
    """Snow lying on the top faces of the letters: lumpy, 2-5 pixels thick, its ends rounded off
    and drooping over the letters' edges."""
    top = {}
    for x, y in letters:
        top[x] = min(y, top.get(x, y))
    runs, run = [], []
    for x in sorted(top):
        if run and (x != run[-1] + 1 or abs(top[x] - top[run[-1]]) > 1):
            runs.append(run)
            run = []
        run.append(x)
    runs.append(run)
    caps = set()
    for run in runs:
        if len(run) < 3:
            continue
        n = len(run)
        lump = rng.uniform(0, math.tau)
        for i, x in enumerate(run):
            end = min(i, n - 1 - i)
            thick = 3.0 + 1.6 * math.sin(lump + i * 0.55) ** 2 + 0.9 * rng.random()
            thick = min(thick, 1.6 + end * 1.3)
            for k in range(1, int(round(thick)) + 1):
                caps.add((x, top[x] - k))
        for x, lip in ((run[0] - 1, 1), (run[-1] + 1, 1)):
            y = top[run[0] if x < run[0] else run[-1]]
            for k in range(-1, lip + 1):
                caps.add((x, y + k))
    return caps


def icicles(letters, caps, rng):
    drops = set()
    for x, y in sorted(caps):
        if (x, y + 1) in letters and (x, y + 1) not in caps and rng.random() < 0.12:
            for k in range(1, 2 + rng.randrange(3)):
                drops.add((x, y + k))
    return drops


def draw_subtitle(cv, col):
    gold, red = col["gold"], col["red"]
    text, scale, spacing, top = SUBTITLE["text"], SUBTITLE["scale"], SUBTITLE["spacing"], SUBTITLE["top"]
    width = small_text_width(text, scale, spacing)
    x0 = (W - width) // 2
    mask = small_text_mask(text, x0, top, scale, spacing)
    ring = dilate(mask) - mask
    for x, y in {(x + 2, y + 2) for x, y in ring | mask} - mask - ring:
        cv.put(x, y, col["purple"].at(0))
    for x, y in ring:
        cv.put(x, y, red.at(1))
    height = 7 * scale
    for x, y in mask:
        t = (y + 0.5 - top) / height
        v = 1.0 - 0.55 * t if t < 0.55 else 0.45 + 0.5 * (t - 0.55)
        if (x, y - 1) not in mask:
            v += 0.15
        cv.put(x, y, gold.pick(v, x, y))
    for sx in (x0 - 12, x0 + width + 11):
        sparkle(cv, col, sx, top + 6, 3, "gold")


def draw_title(col):
    rng = random.Random(1224)
    cv = Canvas(col, W, TITLE_H)
    draw_backdrop(cv, col)
    draw_stars(cv, col, rng)
    for x0, x1 in ((-12, 108), (108, 212), (212, 332)):
        draw_garland(cv, col, rng, swag_path(x0, x1, 3, 14), 11)
    for cx, cy, r, ramp in ((49, 34, 6, "red"), (160, 30, 5, "gold"), (271, 34, 6, "red"),
                            (24, 20, 4, "gold"), (85, 22, 4, "ice"), (128, 20, 4, "red"),
                            (192, 20, 4, "red"), (235, 22, 4, "ice"), (296, 20, 4, "gold")):
        draw_bauble(cv, col, cx, cy, r, ramp, string_top=cy - r - 7)
    for bx in (108, 212):
        draw_bow(cv, col, bx, 5)
    logo = draw_logo(cv, col, rng)
    draw_subtitle(cv, col)
    for cx, top, r in CANDLES:
        draw_candle(cv, col, cx, top, 146, r, rng)
    path = [(x, 143 + 2.5 * math.sin(x * 0.045) + 1.5 * math.sin(x * 0.13)) for x in range(-6, W + 7)]
    draw_garland(cv, col, rng, path, 18, 1.5)
    for cx, cy, r, ramp in ((70, 136, 5, "gold"), (104, 139, 4, "red"), (138, 135, 5, "ice"),
                            (182, 135, 5, "ice"), (216, 139, 4, "red"), (250, 136, 5, "gold")):
        draw_bauble(cv, col, cx, cy, r, ramp)
    draw_holly(cv, col, 14, 140, *HOLLY_SPRIG, scale=1.35)
    draw_holly(cv, col, 306, 140, *HOLLY_SPRIG, scale=1.35)
    draw_falling_snow(cv, col, rng, logo)
    return cv


def draw_falling_snow(cv, col, rng, keep_out):
    snow = col["snow"]
    for _ in range(80):
        x, y = rng.randrange(W), rng.randrange(cv.h)
        if any((x + dx, y + dy) in keep_out for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            continue
        if rng.random() < 0.7:
            cv.put(x, y, cv.colours.mix(snow.at(18), cv.get(x, y), 0.7))
        else:
            cv.put(x, y, snow.at(19))
            cv.glow(x, y, snow.at(16), 0.45)


FRAME_TOP, FRAME_SIDE = 4, 6      # border rows at top and bottom, columns at left and right


def rope(col, along, across):
    """A twisted gold cord: bright and dark strands winding diagonally."""
    return col["gold"].at((11, 8, 3, 6)[(along - across) % 4])


def frame_pixel(col, x, y):
    """Colour of the border at (x, y), or None inside the window."""
    gold, red = col["gold"], col["red"]
    dx, dy = min(x, W - 1 - x), min(y, FRAME_H - 1 - y)
    if dx + dy < 2:
        return None
    if dy < FRAME_TOP and dy <= dx:
        along, depth = x, dy
        if depth == 0:
            return gold.at(1)
        if depth < FRAME_TOP - 1:
            return red.at(13) if along % 40 in (19, 20) else rope(col, along, depth)
        return red.at(8)
    if dx < FRAME_SIDE:
        along, depth = y, dx
        if depth == 0:
            return gold.at(1)
        if depth < FRAME_SIDE - 2:
            return rope(col, along, depth)
        return red.at(8) if depth == FRAME_SIDE - 2 else red.at(2)
    return None


def draw_frame(col):
    """Gold cord border with a red inner line round the letter window; holly at the corners and
    at the middle of the top and bottom edges."""
    cv = Canvas(col, W, FRAME_H, fill=FRAME_TRANSPARENT)
    for y in range(FRAME_H):
        for x in range(W):
            index = frame_pixel(col, x, y)
            if index is not None:
                cv.put(x, y, index)
    corner = [(0, 16, 4.0), (90, 15, 3.8), (42, 10, 3.0)]
    for cx, cy, flip_x, flip_y in ((5, 4, 1, 1), (W - 6, 4, -1, 1), (5, FRAME_H - 5, 1, -1),
                                   (W - 6, FRAME_H - 5, -1, -1)):
        leaves = [(mirror(a, flip_x, flip_y), length, width) for a, length, width in corner]
        berries = [(1.2 * flip_x, 1.4 * flip_y), (3.6 * flip_x, 0.2 * flip_y), (0.3 * flip_x, 3.8 * flip_y)]
        draw_holly(cv, col, cx, cy, leaves, berries)
    for cy, flip_y in ((3, 1), (FRAME_H - 4, -1)):
        leaves = [(mirror(a, 1, flip_y), 15, 3.8) for a in (8, 172)]
        draw_holly(cv, col, 159.5, cy, leaves, [(-2.6, 1.0 * flip_y), (2.6, 1.0 * flip_y), (0, -1.2 * flip_y)])
    return cv


def mirror(angle, flip_x, flip_y):
    a = math.radians(angle)
    return math.degrees(math.atan2(math.sin(a) * flip_y, math.cos(a) * flip_x))
