"""Parts of a snowed-in cottage: lit windows with snow on the sill, plank doors with a wreath,
icicles, snow on a chimney and the sag of a string of lamps. Entries and values come from the
caller, so each picture keeps its own colours."""
import math

from artkit.noise import hash2


def window(cv, box, frame, mullion, glass, light_drop):
    """A window of four panes; box = (x0, y0, x1, y1) is the glass (x1, y1 exclusive), the frame
    goes round it. frame = (entry of the top and left sides, of the others), mullion the cross's
    entry, glass(x, y, d) a pane pixel's entry at distance d (about 0..1) from the lamp light,
    whose centre is light_drop rows below the window's middle."""
    x0, y0, x1, y1 = box
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    for y in range(y0 - 1, y1 + 1):
        for x in range(x0 - 1, x1 + 1):
            if x in (x0 - 1, x1) or y in (y0 - 1, y1):
                cv.put(x, y, frame[0] if x == x0 - 1 or y == y0 - 1 else frame[1])
            elif abs(x + 0.5 - cx) < 0.6 or abs(y + 0.5 - cy) < 0.6:
                cv.put(x, y, mullion)
            else:
                d = math.hypot((x + 0.5 - cx) / (x1 - x0), (y + 0.5 - cy - light_drop) / (y1 - y0))
                cv.put(x, y, glass(x, y, d))


def window_sill(cv, box, seed, ledge, lumps, under=None):
    """Snow on a window's sill: ledge = (entry, entry at its left end) on the row below the frame,
    under the entry of the row below that (None: none), lumps = (threshold, entry) of the lumps
    lying on the frame's bottom."""
    x0, y0, x1, y1 = box
    for x in range(x0 - 2, x1 + 2):
        cv.put(x, y1 + 1, ledge[0] if x > x0 else ledge[1])
        if under is not None and x0 - 1 <= x <= x1:
            cv.put(x, y1 + 2, under)
    for x in range(x0, x1):
        if hash2(x, seed, 3) > lumps[0]:
            cv.put(x, y1, lumps[1])


def plank_door(cv, box, frame, wood, planks, cross=None):
    """A door of upright planks, three pixels each, with a frame (entry) round its top and sides.
    planks = (base, (first, second, third column)): the values of a plank on the wood ramp;
    cross = (rows, value): cross boards."""
    x0, y0, x1, y1 = box
    for y in range(y0 - 1, y1):
        for x in range(x0 - 1, x1 + 1):
            if x in (x0 - 1, x1) or y == y0 - 1:
                cv.put(x, y, frame)
                continue
            v = planks[0] + planks[1][(x - x0) % 3] + 0.05 * (hash2(x, y // 4, 12) - 0.5)
            if cross is not None and y in cross[0]:
                v = cross[1]
            cv.put(x, y, wood.pick(v, x, y))


def wreath(cv, wx, wy, radii, greens, shade, berries):
    """A ring of greenery round (wx, wy), between radii (inner, outer), lit from the upper right:
    values shade = (base, light) on the greens ramp; berries = (threshold, entry)."""
    for y in range(int(wy) - 4, int(wy) + 5):
        for x in range(int(wx) - 4, int(wx) + 5):
            d = math.hypot((x + 0.5 - wx) / 1.1, y + 0.5 - wy)
            if radii[0] < d < radii[1]:
                lit = (x + 0.5 - wx) - (y + 0.5 - wy)
                cv.put(x, y, greens.pick(shade[0] + shade[1] * lit + 0.2 * (hash2(x, y, 13) - 0.5), x, y))
                if hash2(x, y, 14) > berries[0]:
                    cv.put(x, y, berries[1])


def icicles(cv, rng, xs, top, longest, long_one, entries):
    """Icicles at about two in three of the columns xs, hanging from row top(x): 1 to `longest`
    pixels, one in `long_one` two pixels longer. entries = (root, body, tip)."""
    for x in xs:
        if rng.below(3) == 0:
            continue
        y = top(x)
        length = 1 + rng.below(longest) + (2 if rng.below(long_one) == 0 else 0)
        for k in range(length):
            cv.put(x, y + k, entries[0] if k == 0 else (entries[1] if k < length - 1 else entries[2]))


def chimney_snow(cv, box, cap, foot):
    """Snow on a chimney (box x0, y0, x1, y1): cap = the entries of its rows from three above the
    top down, the top row's corners left open; foot = (rows against it, rows beside it, entry):
    the snow on the roof risen round its foot."""
    x0, y0, x1, y1 = box
    for k, entry in enumerate(cap):
        for x in range(x0 - 1, x1 + 1):
            if k == 0 and x in (x0 - 1, x1):
                continue
            cv.put(x, y0 - 3 + k, entry)
    for x in range(x0 - 2, x1 + 2):
        h = foot[0] if x0 <= x < x1 else foot[1]
        for y in range(y1 - h, y1 + 1):
            cv.put(x, y, foot[2])


def string_sag(x, x0, hook, depth):
    """How far a string hung from hooks every `hook` pixels from x0 sags at x: 0 .. depth rows."""
    t = ((x - x0) % hook) / hook
    return int(round(depth * math.sin(math.pi * t)))
