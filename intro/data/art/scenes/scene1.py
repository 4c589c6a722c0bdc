"""Scene 1: a village on a snowy Christmas Eve under the moon, and in front of it two children
with the snowman they built. The lower part of the figures is also cut out as the foreground
picture that the intro draws in front of its scrolling letters."""
import math
import random

from artkit.coverage import Shape
from artkit.dither import bayer8
from artkit.maths import clamp
from pixelkit import Canvas
from figures import draw_figures

W, H = 320, 200
MOON = (62, 34, 12)          # centre x, centre y, radius across (the display stretches rows by 1.2)
ASPECT = 1.2
STAR_OF_BETHLEHEM = (156, 17)
FOREGROUND_BOX = (230, 150, 90, 49)


def far_hill(x):
    return 103 + 6 * math.sin(x * 0.021 + 0.5) + 4 * math.sin(x * 0.057 + 2.0) + 1.5 * math.sin(x * 0.16)


def village_hill(x):
    return 121 + 4 * math.sin(x * 0.016 + 1.4) + 2.5 * math.sin(x * 0.047 + 0.3)


def near_field(x):
    bank = 10 * (1 - x / 70) ** 2 if x < 70 else 0
    return 141 + 3 * math.sin(x * 0.019 + 0.8) + 1.5 * math.sin(x * 0.061) - bank


def draw_sky(cv, col):
    sky = col["sky"]
    mx, my, mr = MOON
    for y in range(H):
        t = clamp(y / 126) ** 1.3
        for x in range(W):
            d = math.hypot(x - mx, (y - my) * ASPECT)
            glow = 0.34 * math.exp(-max(0.0, d - mr) / 15) if d < 90 else 0
            cv.put(x, y, sky.pick(0.05 + 0.9 * t + glow, x, y))


def draw_moon(cv, col):
    moon = col["moon"]
    mx, my, mr = MOON
    maria = [(-4, -3, 4.0, 3.0), (3, 2, 3.5, 2.6), (-2, 4, 2.4, 1.8), (5, -4, 2.0, 1.6)]

    def colour(x, y):
        nx, ny = (x + 0.5 - mx) / mr, (y + 0.5 - my) * ASPECT / mr
        v = 0.95 - 0.35 * (nx * nx + ny * ny) ** 2 + 0.08 * (-nx - ny)
        for ox, oy, rx, ry in maria:
            e = ((x - mx - ox) / rx) ** 2 + ((y - my - oy) / ry) ** 2
            if e < 1:
                v -= 0.45 * (1 - e) ** 0.5
        return moon.band(v, x, y)

    cv.paint(Shape(W, H).ellipse(mx + 0.5, my + 0.5, mr, mr / ASPECT).coverage(), colour)


def draw_stars(cv, col, rng):
    snow = col["snow"]
    mx, my, _ = MOON
    for _ in range(170):
        x = rng.randrange(W)
        y = int(rng.random() ** 1.7 * 100)
        if math.hypot(x - mx, (y - my) * ASPECT) < 30:
            continue
        kind = rng.random()
        if kind < 0.75:
            cv.put(x, y, snow.at(rng.randrange(9, 15)))
        elif kind < 0.95:
            cv.put(x, y, snow.at(19))
            cv.glow(x, y, snow.at(12), 0.6)
        else:
            draw_sparkle(cv, col, x, y, 2)
    sx, sy = STAR_OF_BETHLEHEM
    draw_sparkle(cv, col, sx, sy, 7)


def draw_sparkle(cv, col, x, y, arm):
    """A bright star with four rays fading out, and short diagonals on the large ones."""
    snow = col["snow"]
    cv.rays(x, y, arm, snow.at(19), (0.25, 0.75))
    if arm >= 4:
        for k in range(1, arm // 3 + 1):
            for dx, dy in ((k, k), (-k, k), (k, -k), (-k, -k)):
                cv.put(x + dx, y + dy, cv.colours.mix(snow.at(16), cv.get(x + dx, y + dy), 0.7 / k))
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            cv.put(x + dx, y + dy, 255)


def hill_shape(profile, bottom=H):
    points = [(x, profile(x)) for x in range(-1, W + 2)] + [(W + 1, bottom), (-1, bottom)]
    return Shape(W, H).polygon(points).coverage()


def draw_far_hills(cv, col, rng):
    snow, green = col["snow"], col["green"]

    def colour(x, y):
        slope = (far_hill(x + 2) - far_hill(x - 2)) / 4
        depth = y - far_hill(x)
        v = 0.30 - 0.9 * slope + (0.1 if depth < 1.5 else 0) - 0.004 * depth
        return snow.pick(v, x, y)

    cv.paint(hill_shape(far_hill), colour)
    # forest bands on the far slopes: small dark firs, the snow between them catching the moon
    for cx in range(4, W, 3):
        if math.sin(cx * 0.045 + 1.0) + 0.6 * math.sin(cx * 0.13) < 0.35:
            continue
        base = far_hill(cx) + 5 + rng.random() * 5
        h = 3 + rng.randrange(4)
        for k in range(h):
            half = k // 2
            for dx in range(-half, half + 1):
                cv.put(cx + dx, int(base - h + k), green.at(1 if dx > 0 else 2))


def draw_village_hill(cv, col):
    snow = col["snow"]

    def colour(x, y):
        slope = (village_hill(x + 2) - village_hill(x - 2)) / 4
        depth = y - village_hill(x)
        v = 0.52 - 1.0 * slope + (0.12 if depth < 1.5 else 0) - 0.008 * depth
        return snow.pick(v, x, y)

    cv.paint(hill_shape(village_hill), colour)


def draw_near_field(cv, col, rng):
    snow = col["snow"]

    def colour(x, y):
        top = near_field(x)
        depth = y - top
        slope = (near_field(x + 2) - near_field(x - 2)) / 4
        drift = math.sin(depth * 0.28 + 2.2 * math.sin(x * 0.027) + 0.7 * math.sin(x * 0.071))
        v = 0.66 + 0.22 * clamp(depth / 55) - 0.8 * slope + 0.05 * drift + (0.12 if depth < 1.5 else 0)
        return snow.pick(v, x, y)

    cv.paint(hill_shape(near_field), colour)
    for _ in range(140):
        x = rng.randrange(W)
        y = rng.randrange(int(near_field(x)) + 2, H)
        cv.put(x, y, 255 if rng.random() < 0.5 else snow.at(19))


def draw_footprints(cv, col):
    """A trail of small boot prints across the field towards the children."""
    snow = col["snow"]
    for k in range(16):
        t = k / 15
        x = int(96 + t * 130 + 3 * math.sin(k * 1.7))
        y = int(near_field(x) + 2 + t * 6 + (k & 1) * 2)
        w = 2 + int(t * 1.5)
        for dx in range(w):
            cv.put(x + dx, y, snow.at(8 - int(2 * t)))
            cv.put(x + dx, y + 1, snow.at(11))


def draw_smoke(cv, col, x, y, rng, length=24):
    """A thin plume rising from a chimney and drifting off to the right, thinning as it goes."""
    snow = col["snow"]
    drift = 0.0
    wobble = rng.random() * 6
    for k in range(length):
        drift += 0.45 + 0.3 * math.sin(k * 0.45 + wobble)
        cx, cy = x + drift, y - k * 1.3
        r = 1.0 + k * 0.16
        density = 0.9 * (1 - k / length) ** 1.3
        for py in range(int(cy - r) - 1, int(cy + r) + 2):
            for px in range(int(cx - r) - 1, int(cx + r) + 2):
                d = math.hypot(px + 0.5 - cx, (py + 0.5 - cy) * 1.2) / r
                body = density * (1 - d * d) * 1.4
                if d < 1 and body > bayer8(px, py) and cv.inside(px, py):
                    cv.put(px, py, snow.at((7 if body > 0.8 else 6) if px + 0.5 < cx else 5))


def draw_window(cv, col, x, y, w, h, mullion=True):
    warm, brown = col["warm"], col["brown"]
    for py in range(y - 1, y + h + 1):
        for px in range(x - 1, x + w + 1):
            if px in (x - 1, x + w) or py in (y - 1, y + h):
                cv.put(px, py, brown.at(1))
                continue
            nx = (px - x + 0.5) / w * 2 - 1
            ny = (py - y + 0.5) / h * 2 - 1
            v = 0.98 - 0.45 * (nx * nx + ny * ny)
            cv.put(px, py, warm.band(v, px, py))
    if mullion and w >= 4 and h >= 4:
        mx, my = x + w // 2, y + h // 2
        for py in range(y, y + h):
            cv.put(mx, py, brown.at(3))
        for px in range(x, x + w):
            cv.put(px, my, brown.at(3))
    for px in range(x - 1, x + w + 1):
        cv.put(px, y + h, col["snow"].at(17 if px < x + w else 14))


def wall_colour(col, kind, x0, top, w, h):
    ramp = col[{"timber": "brown", "painted": "red", "stone": "grey"}[kind]]
    base = {"timber": 0.45, "painted": 0.42, "stone": 0.55}[kind]

    def colour(x, y):
        v = base - 0.12 * (x - x0) / w + 0.05 * (y - top) / h
        if kind == "timber" and (y - top) % 3 == 2:
            v -= 0.14
        if kind == "painted" and (x - x0) % 4 == 3:
            v -= 0.1
        if kind == "stone" and ((y - top) % 3 == 2 or (x - x0 + 3 * ((y - top) // 3 % 2)) % 6 == 5):
            v -= 0.22
        return ramp.band(v, x, y)
    return colour


def snow_colour(col, top, height, lit=0.9, shade=0.55):
    snow = col["snow"]

    def colour(x, y):
        t = clamp((y - top) / max(1, height))
        return snow.band(lit - (lit - shade) * t, x, y)
    return colour


def draw_icicles(cv, col, x0, x1, y, rng):
    snow = col["snow"]
    for x in range(x0, x1):
        if rng.random() < 0.35:
            n = 1 + rng.randrange(3)
            for k in range(n):
                cv.put(x, y + k, snow.at(16 - 4 * k))


def draw_house(cv, col, rng, x0, w, wall_h, roof_h, kind, gable, windows, door=None, chimney=None):
    base = int(village_hill(x0 + w / 2)) + 3
    top = base - wall_h
    cv.paint(Shape(W, H).rect(x0, top, x0 + w, base).coverage(), wall_colour(col, kind, x0, top, w, wall_h))
    if gable:
        apex = (x0 + w / 2, top - roof_h)
        cv.paint(Shape(W, H).polygon([(x0 + 1, top), apex, (x0 + w - 1, top)]).coverage(),
                 wall_colour(col, kind, x0, top - roof_h, w, roof_h))
        left = [(x0 - 2.5, top + 1.5), apex, (x0 + w / 2, top - roof_h + 3.2), (x0 + 0.5, top + 1.5)]
        right = [apex, (x0 + w + 2.5, top + 1.5), (x0 + w - 0.5, top + 1.5), (x0 + w / 2, top - roof_h + 3.2)]
        cv.paint(Shape(W, H).polygon(left).coverage(), snow_colour(col, top - roof_h, roof_h, 0.95, 0.8))
        cv.paint(Shape(W, H).polygon(right).coverage(), snow_colour(col, top - roof_h, roof_h, 0.7, 0.5))
        draw_icicles(cv, col, int(x0 - 1), int(x0 + 3), top + 2, rng)
        draw_icicles(cv, col, int(x0 + w - 3), int(x0 + w + 1), top + 2, rng)
    else:
        roof = Shape(W, H).polygon([(x0 - 3, top + 1), (x0 + 3, top - roof_h), (x0 + w - 3, top - roof_h),
                                    (x0 + w + 3, top + 1)])
        for bx in range(int(x0 - 2), int(x0 + w + 3), 4):
            roof.ellipse(bx + 2, top + 0.8, 2.2, 1.4)
        cv.paint(roof.coverage(), snow_colour(col, top - roof_h, roof_h + 2, 0.97, 0.62))
        draw_icicles(cv, col, int(x0 - 2), int(x0 + w + 2), top + 2, rng)
    if chimney:
        cx, ch = chimney
        ctop = top - roof_h - ch + (0 if not gable else roof_h * abs(cx - w / 2) / (w / 2))
        ctop = int(ctop)
        cv.paint(Shape(W, H).rect(x0 + cx, ctop, x0 + cx + 3, top - roof_h + 2).coverage(),
                 wall_colour(col, "stone", x0 + cx, ctop, 3, 6))
        cv.paint(Shape(W, H).ellipse(x0 + cx + 1.5, ctop, 2.6, 1.4).coverage(), snow_colour(col, ctop - 1, 2))
        draw_smoke(cv, col, x0 + cx + 1.5, ctop - 2, rng)
    for wx, wy, ww, wh in windows:
        draw_window(cv, col, x0 + wx, top + wy, ww, wh)
    if door:
        dx, dw, dh, lit = door
        for py in range(base - dh, base):
            for px in range(x0 + dx - 1, x0 + dx + dw + 1):
                if px in (x0 + dx - 1, x0 + dx + dw) or py == base - dh:
                    cv.put(px, py, col["brown"].at(2))
                elif lit:
                    cv.put(px, py, col["warm"].band(0.82 - 0.35 * (py - base + dh) / dh, px, py))
                else:
                    cv.put(px, py, col["brown"].at(2 + (1 if px == x0 + dx else 0)))
    # snow heaped against the walls
    for px in range(int(x0 - 2), int(x0 + w + 3)):
        hgt = 1 + int(1.5 + 1.2 * math.sin(px * 0.9 + x0))
        for k in range(hgt):
            py = base - k
            if cv.colours.owner.get(cv.get(px, py)) is not col["warm"]:
                cv.put(px, py, col["snow"].band(0.75 + 0.05 * k, px, py))


def draw_church(cv, col, rng, x0):
    base = int(village_hill(x0 + 16)) + 3
    nave_w, nave_h, tower_x, tower_w = 24, 15, x0 + 24, 10
    top = base - nave_h

    def stone(x, y, w, h):
        return wall_colour(col, "stone", x, y, w, h)
    cv.paint(Shape(W, H).rect(x0, top, x0 + nave_w, base).coverage(), stone(x0, top, nave_w, nave_h))
    roof = Shape(W, H).polygon([(x0 - 2, top + 1), (x0 + 3, top - 7), (x0 + nave_w, top - 7), (x0 + nave_w, top + 1)])
    for bx in range(x0 - 2, x0 + nave_w, 4):
        roof.ellipse(bx + 2, top + 0.8, 2.2, 1.4)
    cv.paint(roof.coverage(), snow_colour(col, top - 7, 9, 0.97, 0.62))
    draw_icicles(cv, col, x0 - 1, x0 + nave_w, top + 2, rng)
    ttop = base - 34
    cv.paint(Shape(W, H).rect(tower_x, ttop, tower_x + tower_w, base).coverage(),
             stone(tower_x, ttop, tower_w, 34))
    spire_top = ttop - 22
    cx = tower_x + tower_w / 2
    cv.paint(Shape(W, H).polygon([(tower_x - 1.5, ttop + 1), (cx, spire_top), (tower_x + tower_w + 1.5, ttop + 1)])
             .coverage(), lambda x, y: col["grey"].band(0.35 - 0.25 * (x - tower_x) / tower_w, x, y))
    cv.paint(Shape(W, H).polygon([(tower_x - 1.5, ttop + 1), (cx, spire_top), (cx - 0.6, spire_top + 6),
                                  (tower_x + 1.5, ttop - 1), (tower_x + 1, ttop + 1)]).coverage(),
             snow_colour(col, spire_top, 22, 0.95, 0.75))
    cv.paint(Shape(W, H).rect(tower_x - 1.5, ttop, tower_x + tower_w + 1.5, ttop + 1.6).coverage(),
             snow_colour(col, ttop, 2, 0.9, 0.8))
    gold = col["gold"]
    for k in range(5):
        cv.put(int(cx), spire_top - 1 - k, gold.at(10 - k))
    cv.put(int(cx) - 1, spire_top - 4, gold.at(8))
    cv.put(int(cx) + 1, spire_top - 4, gold.at(6))
    # clock face, belfry slits and the tall lit windows of the nave
    cv.paint(Shape(W, H).ellipse(cx, ttop + 6, 2.6, 2.2).coverage(), lambda x, y: col["moon"].band(0.8, x, y))
    cv.put(int(cx), ttop + 5, col["grey"].at(1))
    cv.put(int(cx), ttop + 6, col["grey"].at(1))
    for k in range(3):
        draw_window(cv, col, x0 + 3 + k * 7, top + 3, 3, 8, mullion=False)
        cv.put(x0 + 4 + k * 7, top + 2, col["warm"].at(10))
    draw_window(cv, col, tower_x + 3, base - 13, 4, 8)
    for py in range(base - 7, base):
        for px in range(tower_x + 3, tower_x + 7):
            cv.put(px, py, col["warm"].band(0.9 - 0.3 * (py - base + 7) / 7, px, py))


def pine_tiers(cx, top, height, width, tiers):
    """(apex, bottom, half width, bottom of the tier above) of each tier, top tier first."""
    bottoms = [top + height * (0.24 + 0.64 * k / max(1, tiers - 1)) for k in range(tiers)]
    out = []
    for k, bottom in enumerate(bottoms):
        above = bottoms[k - 1] if k else top
        apex = top if k == 0 else above - (bottom - above) * 0.85
        half = width / 2 * ((k + 1) / tiers) ** 0.8
        out.append((apex, bottom, half, above))
    return out


def tier_outline(cx, apex, bottom, half, droop):
    """A concave tier: sides that sweep out to drooping tips, a ragged lower edge of branch ends."""
    right = [(cx + half * t ** 1.35, apex + (bottom - apex) * t) for t in (i / 6 for i in range(7))]
    right[-1] = (right[-1][0], right[-1][1] + droop)
    points = right[:]
    steps = max(2, int(half / 2.2))
    for s in range(1, steps * 2):
        x = cx + half - s * half / steps
        lift = 1.6 if s % 2 else -0.6
        points.append((x, bottom + droop * (abs(x - cx) / half) ** 2 - lift + 0.8))
    points += [(2 * cx - x, y) for x, y in reversed(right)]
    return points


def draw_pine(cv, col, rng, cx, top, height, width, tiers, far=False):
    green, snow, brown = col["green"], col["snow"], col["brown"]
    trunk_top = top + height * 0.8
    tw = max(1.0, width * 0.07)
    cv.paint(Shape(W, H).rect(cx - tw, trunk_top, cx + tw, top + height + 1).coverage(),
             lambda x, y: brown.band(0.4 - 0.3 * (x + 0.5 - cx) / tw, x, y))
    clumps = [rng.random() for _ in range(97)]
    dim = 0.16 if far else 0.0
    for apex, bottom, half, above in reversed(pine_tiers(cx, top, height, width, tiers)):
        droop = 1.0 + half * 0.12

        def colour(x, y, apex=apex, bottom=bottom, half=half, above=above):
            ax = abs(x + 0.5 - cx)
            nx = (x + 0.5 - cx) / half
            t = clamp((y + 0.5 - apex) / (bottom - apex))
            edge = half * t ** (1 / 1.35)
            inside = edge - ax
            noise = clumps[(int(x) // 2 * 7 + int(y) // 2 * 13) % 97]
            depth = ((1.8 + 2.4 * noise) if nx < 0 else (0.9 + 1.2 * noise)) * (0.6 if far else 1.0)
            lit = nx < 0.25
            if inside < depth and (lit or not far) and y > apex + 0.5:
                return snow.band(0.94 - 0.42 * max(0.0, nx) - 0.05 * inside - dim, x, y)
            below = y + 0.5 - above
            blob = clumps[(int(x) // 3 * 11 + int(above)) % 97]
            if 0 <= below < 1.2 + 1.5 * blob and blob > 0.62 and ax < half * 0.75 and not far:
                return snow.band(0.72 - 0.3 * max(0.0, nx), x, y)
            shade = clamp(below / max(1.0, bottom - above))
            v = 0.2 + 0.42 * shade - 0.2 * nx - dim
            if ax > edge - depth - 1.5:
                v += 0.1
            return green.band(v, x, y)

        cv.paint(Shape(W, H).polygon(tier_outline(cx, apex, bottom, half, droop)).coverage(), colour)


def draw_christmas_tree(cv, col, rng, cx):
    base = village_hill(cx) + 3
    height, width = 34, 22
    top = base - height
    draw_pine(cv, col, rng, cx, top, height, width, 5)
    lights = [col["red"].at(14), col["gold"].at(11), col["coat"].at(9), col["warm"].at(14)]
    for k, (apex, bottom, half, _) in enumerate(pine_tiers(cx, top, height, width, 5)):
        for j in range(-int(half * 0.8), int(half * 0.8) + 1, 3):
            y = int(bottom - 1 - abs(j) * 0.15)
            cv.put(int(cx + j), y, lights[(j + k) % 4])
    gold = col["gold"]
    sx, sy = int(cx), int(top) - 1
    for dx, dy in ((0, 0), (-1, 0), (1, 0), (0, -1), (0, 1), (-2, 0), (2, 0), (0, -2)):
        cv.put(sx + dx, sy + dy, gold.at(11 if (dx, dy) == (0, 0) else 9 - abs(dx + dy)))


def draw_fence(cv, col, x0, x1):
    brown, snow = col["brown"], col["snow"]
    for x in range(x0, x1):
        ground = int(near_field(x)) + 1
        if (x - x0) % 7 == 0:
            for y in range(ground - 7, ground + 1):
                cv.put(x, y, brown.at(6 if y > ground - 7 else 4))
                cv.put(x + 1, y, brown.at(3))
            cv.put(x, ground - 8, snow.at(18))
            cv.put(x + 1, ground - 8, snow.at(15))
        for rail in (5, 2):
            y = ground - rail
            if cv.colours.owner.get(cv.get(x, y)) is not brown or (x - x0) % 7 > 1:
                cv.put(x, y, brown.at(4))
                cv.put(x, y - 1, snow.at(17 if (x * 7) % 5 else 14))


def draw_falling_snow(cv, col, rng, keep_out):
    snow = col["snow"]
    for _ in range(260):
        x, y = rng.randrange(W), rng.randrange(H)
        if (x, y) in keep_out:
            continue
        size = rng.random()
        if size < 0.62:
            cv.put(x, y, cv.colours.mix(snow.at(19), cv.get(x, y), 0.55 + 0.4 * rng.random()))
        elif size < 0.93:
            cv.put(x, y, snow.at(19))
            cv.glow(x, y, snow.at(18), 0.45, keep_out)
        else:
            for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1)):
                if (x + dx, y + dy) not in keep_out:
                    cv.put(x + dx, y + dy, 255 if (dx, dy) == (0, 0) else snow.at(18))
            for dx, dy in ((-1, 0), (2, 0), (0, -1), (1, -1), (-1, 1), (2, 1), (0, 2), (1, 2)):
                if (x + dx, y + dy) not in keep_out:
                    cv.put(x + dx, y + dy, cv.colours.mix(snow.at(17), cv.get(x + dx, y + dy), 0.4))


def draw_background(col):
    rng = random.Random(2412)
    cv = Canvas(col, W, H)
    draw_sky(cv, col)
    draw_stars(cv, col, rng)
    draw_moon(cv, col)
    draw_far_hills(cv, col, rng)
    draw_pine(cv, col, rng, 196, 96, 20, 9, 3, far=True)
    draw_pine(cv, col, rng, 206, 99, 17, 8, 3, far=True)
    draw_village_hill(cv, col)
    draw_house(cv, col, rng, 48, 20, 11, 8, "timber", True, [(4, 3, 3, 4), (13, 3, 3, 4)], chimney=(13, 5))
    draw_pine(cv, col, rng, 75, 100, 24, 11, 4, far=True)
    draw_house(cv, col, rng, 82, 26, 12, 7, "painted", False, [(3, 3, 4, 5), (19, 3, 4, 5)],
               door=(11, 4, 8, True), chimney=(5, 5))
    draw_christmas_tree(cv, col, rng, 119)
    draw_church(cv, col, rng, 134)
    draw_house(cv, col, rng, 174, 22, 12, 8, "timber", True, [(4, 4, 4, 4), (14, 4, 4, 4)], chimney=(16, 5))
    draw_house(cv, col, rng, 201, 24, 11, 6, "painted", False, [(4, 3, 4, 4), (15, 3, 4, 4)], chimney=(17, 4))
    draw_pine(cv, col, rng, 234, 100, 26, 12, 4, far=True)
    draw_house(cv, col, rng, 246, 20, 11, 8, "timber", True, [(3, 3, 3, 4), (13, 3, 3, 4)], chimney=(4, 5))
    draw_pine(cv, col, rng, 280, 96, 30, 14, 4, far=True)
    draw_house(cv, col, rng, 292, 24, 12, 6, "painted", False, [(4, 3, 4, 5), (15, 3, 4, 5)], chimney=(16, 5))
    draw_near_field(cv, col, rng)
    draw_fence(cv, col, 70, 150)
    draw_footprints(cv, col)
    draw_pine(cv, col, rng, 20, 44, 112, 46, 7)
    draw_pine(cv, col, rng, 52, 86, 66, 28, 5)
    draw_pine(cv, col, rng, 3, 96, 60, 26, 5)
    figures = draw_figures(cv, col)
    draw_falling_snow(cv, col, rng, figures)
    return cv, figures


def cut_foreground(col, background, figures):
    """The figures' pixels at rows 150-198 of the background, everything else transparent."""
    x0, y0, w, h = FOREGROUND_BOX
    fg = Canvas(col, w, h, fill=254)
    for y in range(h):
        for x in range(w):
            if (x0 + x, y0 + y) in figures:
                fg.put(x, y, background.get(x0 + x, y0 + y))
    return fg
