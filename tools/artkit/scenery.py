"""Small pieces of the snowy night scenes: where the trees of a line along a crest stand, a
snowman's twig arms and the snow bank along the bottom edge."""
from artkit.noise import fbm


def tree_line(rng, x, width, crest, heights, sink, gaps, far_gaps, far_one_in):
    """Yields (x, height, base) of each small tree of a line from x to the picture's width:
    heights and sink (of the base below crest(x)) are (lo, hi) ranges; the gap to the next tree is
    drawn from gaps, one in far_one_in times from far_gaps instead."""
    while x < width:
        h = rng.uniform(*heights)
        base = crest(x) + rng.uniform(*sink)
        yield x, h, base
        x += rng.uniform(*gaps) if rng.below(far_one_in) else rng.uniform(*far_gaps)


def twig_arms(cv, cx, reach, y, rise, arm, twig):
    """A snowman's two twig arms, from reach pixels either side of cx at row y, nine pixels out
    and `rise` rows up a pixel, with a short twig off each near its end. arm(side) and twig(side)
    give their entries (side -1 left, 1 right)."""
    for side in (-1, 1):
        px, py = cx + side * reach, y
        for k in range(9):
            cv.put(int(px), int(py), arm(side))
            px += side
            py -= rise
            if k == 6:
                cv.put(int(px + side), int(py - 2), twig(side))
                cv.put(int(px), int(py - 1), twig(side))


def snow_bank(cv, crest, snow, lit, grain, octaves, keep=lambda index: False):
    """A drift along the bottom edge, in shade, its top crest(x) a lit rim (value lit on the snow
    ramp), its face mottled by noise of strength grain; pixels whose entry keep(index) holds stay."""
    for x in range(cv.w):
        top = crest(x)
        for y in range(int(top), cv.h):
            below = y + 0.5 - top
            if below < 0 or keep(cv.get(x, y)):
                continue
            if below < 1.2:
                v = lit
            else:
                v = 0.60 - 0.03 * below + grain * (fbm(x * 0.05, y * 0.2, seed=95, octaves=octaves) - 0.5)
            cv.put(x, y, snow.pick(v, x, y))
