"""Deterministic noise: an integer hash of a lattice point, smooth value noise and its octave sum."""
import math

from artkit.maths import lerp


def hash2(x, y, seed=0):
    """A value in 0..1 for the lattice point (x, y) and the seed."""
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(0x1000000)


def value_noise(x, y, seed=0):
    """hash2 at the four lattice points round (x, y), blended with a smooth (cubic) curve."""
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = hash2(ix, iy, seed)
    b = hash2(ix + 1, iy, seed)
    c = hash2(ix, iy + 1, seed)
    d = hash2(ix + 1, iy + 1, seed)
    return lerp(lerp(a, b, sx), lerp(c, d, sx), sy)


def fbm(x, y, seed=0, octaves=3):
    """Octaves of value noise, each at about twice the frequency and half the weight; 0..1."""
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += amp * value_noise(x, y, seed + 31 * o)
        norm += amp
        amp *= 0.5
        x, y = x * 2.03, y * 2.03
    return total / norm
