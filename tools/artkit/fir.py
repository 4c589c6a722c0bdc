"""Snow-laden firs: tiers of drooping branches, each upper tier in front of the one below, snow
on every upward surface, the right side (towards the light) lighter. FirStyle holds the numbers
that give one picture's firs their look."""
import math
from dataclasses import dataclass

from artkit.maths import clamp, lerp
from artkit.noise import hash2, value_noise


@dataclass(frozen=True)
class FirStyle:
    tier_power: float      # tier i ends at ((i + 1) / tiers) ** tier_power of the foliage's height
    overlap: float         # how far a tier reaches up into the one above, in its own heights
    width: tuple           # (a, b): a tier's bottom half width is half_width * (a + b * its end)
    jitter: tuple          # (a, b): ... times (a + b * a random value)
    top_width: float       # a tier's top width, of its bottom width
    twig_min: float        # the shortest twig, in rows
    teeth: float           # ragged bottom edge
    fan: tuple             # (depth, period): drooping fans along the bottom edge
    droop: float           # how far the outer tips hang below the tier's end
    twig_phase: float      # shift of the twigs from one tier to the next
    saw: float             # how far a twig juts out, per pixel of tier width
    rag: float             # noise on the sides
    margin: tuple          # (rows below, columns round) scanned beyond the tiers
    snow_depth: float      # the snow on a branch: at least this many rows
    snow: tuple            # (base, towards the light, near the top, at the bottom edge) of snow values
    needles: tuple         # (base, towards the light, at the trunk) of needle values
    tuft: float            # strength of the needle tufts
    tufts_from_trunk: bool  # tuft columns counted from the trunk (else from twice x less the offset)


def fir_shape(style, cx, top, base, half_width, tiers, seed):
    """The pixels of a fir, {(x, y): (tier, t within tier, offset from the trunk, tier width)},
    and its trunk's box (x0, y0, x1, y1)."""
    s = style
    trunk = max(2, int((base - top) * 0.06))
    foliage_bottom = base - trunk
    height = foliage_bottom - top
    spans = []
    for i in range(tiers):
        # The tiers get taller and wider downwards and overlap the one above.
        f0 = (i / tiers) ** s.tier_power
        f1 = ((i + 1) / tiers) ** s.tier_power
        y0 = top + height * max(0.0, f0 - s.overlap * (f1 - f0)) if i else top
        y1 = top + height * f1
        w_bot = half_width * (s.width[0] + s.width[1] * f1) * (s.jitter[0] + s.jitter[1] * hash2(i, seed))
        w_top = w_bot * s.top_width if i else 0.0
        spans.append((y0, y1, w_top, w_bot))
    twig = max(s.twig_min, height / tiers / 4.0)

    def tier_at(px, py):
        dx = px - cx
        d = abs(dx)
        for i in range(tiers):
            y0, y1, w_top, w_bot = spans[i]
            if py < y0 or d > w_bot + 2:
                continue
            rel = d / w_bot
            teeth = s.teeth * hash2(int(px + 0.5 * py) // 2, i, seed) * rel
            # Drooping fans along the bottom edge, the outermost hanging lowest.
            fan = s.fan[0] * rel * (0.5 + 0.5 * math.cos(2 * math.pi * d / (3.0 + w_bot * s.fan[1])))
            bottom = y1 + s.droop * rel ** 2 + fan - teeth
            if py > bottom:
                continue
            t = (py - y0) / max(1.0, (y1 - y0))
            # Twigs along the sides: each juts out and down, then the edge steps back in.
            phase = (py - y0) / twig + s.twig_phase * i + (0.5 if dx > 0 else 0)
            saw = (phase - math.floor(phase)) * (1.0 + s.saw * w_bot) * min(1.0, t * 3)
            rag = s.rag * (value_noise(py * 0.6, i * 3.1 + (dx > 0) * 17, seed) - 0.5)
            if d > lerp(w_top, w_bot, t) + saw + rag - 0.6:
                continue
            return i, t, dx, w_bot
        return None

    below, around = s.margin
    shape = {}
    for y in range(int(top) - 1, int(foliage_bottom) + below):
        for x in range(int(cx - half_width - around), int(cx + half_width + around + 1)):
            hit = tier_at(x + 0.5, y + 0.5)
            if hit is not None:
                shape[(x, y)] = hit
    return shape, (int(cx - 1.5), int(foliage_bottom) - 1, int(cx + 2.5), int(base))


def paint_fir(cv, style, shape, trunk_box, seed, needles, snow, shadow, bark, snow_amount=1.0):
    """Lays a fir shape on the canvas. needles(v, x, y) and snow(v, x, y) give entries for values
    0..1, shadow is the line under each snow cap, bark(u, x, y) the trunk's entries (u 0..1 across)."""
    s = style
    for (x, y), (i, t, dx, w_bot) in shape.items():
        side = clamp(dx / w_bot, -1, 1)  # -1 left .. 1 right
        lump = value_noise(x * 0.5, i * 7.0, seed + 1)
        depth = int(((s.snow_depth + 3.5 * lump) * (0.6 + 0.4 * (1 - abs(side)) ** 0.5) + (2 if i == 0 else 0))
                    * snow_amount + 0.5)
        # Snow lies wherever the pixels above are open air or a tier in front.
        below = None
        for k in range(1, depth + 1):
            above = shape.get((x, y - k))
            if above is None or above[0] != i:
                below = k - 1
                break
        if below is not None:
            base, lit, top, edge = s.snow
            v = base + lit * side + top * (1 - below / max(1, depth)) - (edge if below >= depth - 1 and depth > 2
                                                                        else 0)
            cv.put(x, y, snow(v, x, y))
            continue
        above = shape.get((x, y - depth - 1))
        if depth > 0 and (above is None or above[0] != i):
            cv.put(x, y, shadow)  # the shadow line under the snow
            continue
        # Needles: dark near the trunk and under the snow, lighter at the tips towards the light.
        grain = hash2(x // 2, y + (x // 2) % 2, seed + 3)
        base, lit, core = s.needles
        v = base + 0.26 * t + lit * max(0.0, side) ** 1.5 - core * (1 - abs(side))
        # Needle tufts: light strokes that hang down and out towards the tips.
        across = dx - 0.5 if s.tufts_from_trunk else x - (dx - x)
        tuft = hash2(int(across * 0.5 + (y * 0.7 if dx > 0 else -y * 0.7)) // 2, int(y) // 3, seed + 9)
        v += s.tuft * (tuft - 0.5) * (0.4 + abs(side)) + 0.10 * (grain - 0.5)
        cv.put(x, y, needles(v, x, y))
    x0, y0, x1, y1 = trunk_box
    for y in range(y0, y1):
        for x in range(x0, x1):
            if (x, y) not in shape:
                cv.put(x, y, bark((x - x0) / max(1, x1 - x0 - 1), x, y))
