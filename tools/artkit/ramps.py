"""Colour ramps: runs of colours interpolated between key colours, and a ramp of consecutive
palette entries that a value 0..1 picks from, dithered between its steps."""
from artkit.dither import bayer8
from artkit.maths import clamp


def gradient(keys, n):
    """n colours spread evenly along the key colours, rounded to 6 bits."""
    out = []
    for i in range(n):
        t = i / (n - 1) * (len(keys) - 1)
        k = min(int(t), len(keys) - 2)
        f = t - k
        out.append(tuple(int(round(keys[k][c] + (keys[k + 1][c] - keys[k][c]) * f)) for c in range(3)))
    return out


def loop(keys, n):
    """n colours around a closed loop of key colours (the last joins the first)."""
    out = []
    m = len(keys)
    for i in range(n):
        t = i / n * m
        k = int(t) % m
        f = t - int(t)
        a, b = keys[k], keys[(k + 1) % m]
        out.append(tuple(int(round(a[c] + (b[c] - a[c]) * f)) for c in range(3)))
    return out


def at_position(keys, t):
    """The colour at t (0..1) along keys [(position, (r, g, b))...], positions rising from 0 to 1."""
    for (t0, c0), (t1, c1) in zip(keys, keys[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0)
            return tuple(round(a + (b - a) * f) for a, b in zip(c0, c1))
    return keys[-1][1]


def positioned(keys, n):
    """n colours from the first key to the last, the keys at their own positions."""
    return [at_position(keys, i / (n - 1)) for i in range(n)]


class Ramp:
    """n consecutive palette entries from `first`, darkest first. `threshold(x, y)` is the
    ordered-dither pattern that spreads a value between two neighbouring steps."""

    def __init__(self, first, n, threshold=bayer8, name=None):
        self.first, self.n, self.name = first, n, name
        self.threshold = threshold
        self.indices = list(range(first, first + n))

    def at(self, step):
        """Entry `step` of the ramp (0 darkest), clamped to the ramp."""
        return self.first + max(0, min(self.n - 1, int(step)))

    def owns(self, index):
        return self.first <= index < self.first + self.n

    def pick(self, v, x, y, hard=1.0):
        """v in 0..1 over the ramp, dithered between neighbours; hard > 1 narrows the seams."""
        f = clamp(v) * (self.n - 1)
        i = int(f)
        frac = f - i
        if hard != 1.0:
            frac = clamp((frac - 0.5) * hard + 0.5)
        if frac > self.threshold(x, y):
            i += 1
        return self.at(i)

    def band(self, v, x, y, soft=0.34):
        """Clean bands with a checkerboard seam between neighbours, as placed by hand."""
        f = clamp(v) * (self.n - 1)
        i = int(f)
        frac = f - i
        if frac > 0.5 + soft / 2 or (frac > 0.5 - soft / 2 and (x + y) & 1):
            i += 1
        return self.at(i)
