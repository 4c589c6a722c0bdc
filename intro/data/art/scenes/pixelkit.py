"""Drawing tools of the scene generator: the ramps of the palette by name, indexed canvases that
paint shape coverage, colour mixing through the palette, and figure layers with outlines."""
import math

import artkit.canvas
from artkit.ramps import Ramp
from artkit.vga import mix, save_png

class Colours:
    """The ramps by name and the RGB of every palette entry."""

    def __init__(self, ramp_list, palette):
        self.ramps = {name: Ramp(first, len(colours), name=name) for name, first, colours in ramp_list}
        self.rgb = palette
        self.owner = {}
        for ramp in self.ramps.values():
            for i in ramp.indices:
                self.owner[i] = ramp

    def __getitem__(self, name):
        return self.ramps[name]

    def family(self, index):
        ramp = self.owner.get(index)
        return ramp.indices if ramp else [index]

    def mix(self, top, under, t):
        """The entry nearest to `top` laid over `under` with coverage t, from both their ramps."""
        return mix(self.rgb, top, under, t, self.family(top) + self.family(under))


class Canvas(artkit.canvas.Canvas):
    """An indexed picture drawn with the scene ramps."""

    def __init__(self, colours, w, h, fill=0):
        super().__init__(w, h, fill)
        self.colours = colours

    def line(self, points, index):
        """A one-pixel line from the first point to the second (no anti-aliasing)."""
        (x0, y0), (x1, y1) = points
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for k in range(n + 1):
            t = k / n
            self.put(int(x0 + (x1 - x0) * t), int(y0 + (y1 - y0) * t), index)

    def paint(self, coverage, colour, lo=20, hi=236):
        """Paints colour(x, y) where the coverage image covers; partly covered pixels are mixed
        with what lies below (anti-aliased edges). colour may return None to leave a pixel."""
        box = coverage.getbbox()
        if not box:
            return
        cp = coverage.load()
        for y in range(box[1], box[3]):
            for x in range(box[0], box[2]):
                c = cp[x, y]
                if c < lo:
                    continue
                index = colour(x, y)
                if index is None:
                    continue
                self.put(x, y, index if c >= hi else self.colours.mix(index, self.get(x, y), c / 255))

    def glow(self, x, y, index, t, keep_out=frozenset()):
        """Lays index over the four neighbours of (x, y) with coverage t, except those in keep_out."""
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            if (x + dx, y + dy) not in keep_out:
                self.put(x + dx, y + dy, self.colours.mix(index, self.get(x + dx, y + dy), t))

    def rays(self, x, y, arm, index, strength):
        """A white point with four rays of index, arm pixels long, laid over the picture with a
        coverage that fades from strength[0] + strength[1] next to the point to
        strength[0] + strength[1] / arm at the rays' ends."""
        self.put(x, y, 255)
        for k in range(1, arm + 1):
            t = 1 - (k - 1) / arm
            cover = strength[0] + strength[1] * t
            for dx, dy in ((k, 0), (-k, 0), (0, k), (0, -k)):
                self.put(x + dx, y + dy, self.colours.mix(index, self.get(x + dx, y + dy), cover))

    def save(self, path, pal):
        save_png(self.image(), path, pal)


LIGHT = (lambda v: tuple(c / math.sqrt(sum(k * k for k in v)) for c in v))((-0.55, -0.62, 0.56))


def sphere_light(nx, ny, light=LIGHT):
    """Lambert term of a sphere point at normalised offsets nx, ny from its centre."""
    nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
    return max(0.0, nx * light[0] + ny * light[1] + nz * light[2])


def row_spans(pixels):
    spans = {}
    for x, y in pixels:
        lo, hi = spans.get(y, (x, x))
        spans[y] = (min(lo, x), max(hi, x))
    return spans


class Layer:
    """A figure built from parts before it is laid on the picture. Each pixel remembers the part
    (z order) that drew it, so outlines can go round the whole figure and between its parts."""

    def __init__(self, colours):
        self.colours = colours
        self.idx = {}
        self.z = {}
        self.parts = 0

    def fill(self, pixels, colour, z=None):
        if z is None:
            self.parts += 1
            z = self.parts
        for x, y in pixels:
            index = colour(x, y)
            if index is not None:
                self.idx[(x, y)] = index
                self.z[(x, y)] = z
        return z

    def put(self, x, y, index, z):
        self.idx[(x, y)] = index
        self.z[(x, y)] = z

    def darker(self, index, steps):
        ramp = self.colours.owner.get(index)
        if not ramp:
            return index
        return ramp.at(index - ramp.first - steps)

    def inner_lines(self, steps=3, skip=()):
        """Darkens the pixels of a part that touch a part in front of it: soft inner outlines.
        `skip` lists pairs (back z, front z) that should flow into each other without a line."""
        changes = {}
        for (x, y), z in self.z.items():
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nz = self.z.get((x + dx, y + dy))
                if nz is not None and nz > z and (z, nz) not in skip:
                    changes[(x, y)] = self.darker(self.idx[(x, y)], steps)
                    break
        self.idx.update(changes)

    def outline(self, colour_for):
        """A one-pixel outline round the whole figure; colour_for(inner index) picks its colour."""
        ring = {}
        for (x, y), index in self.idx.items():
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                p = (x + dx, y + dy)
                if p not in self.idx and p not in ring:
                    ring[p] = colour_for(index)
        for p, index in ring.items():
            self.idx[p] = index
            self.z[p] = 0

    def stamp(self, canvas):
        for (x, y), index in self.idx.items():
            canvas.put(x, y, index)

    def mask(self):
        return set(self.idx)
