"""The VGA's palette of 6-bit components (0-63): the 16 standard colours, the 8-bit form that the
PNG files store, the entry nearest to a colour, and colours laid over each other."""

STANDARD = [(0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0), (42, 42, 42),
            (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21), (63, 21, 63), (63, 63, 21),
            (63, 63, 63)]


def eight_bit(v):
    """A 6-bit component as the PNGs store it: (v << 2) | (v >> 4), so 63 becomes 255."""
    return (v << 2) | (v >> 4)


def png_palette(pal):
    """Flat list of 8-bit values for PIL's Image.putpalette, from (r, g, b) 6-bit entries."""
    out = []
    for r, g, b in pal:
        out.extend((eight_bit(r), eight_bit(g), eight_bit(b)))
    return out


def save_png(image, path, pal):
    """Writes an indexed PIL image with the palette pal (6-bit entries)."""
    image.putpalette(png_palette(pal))
    image.save(path, optimize=False)


def nearest(pal, rgb, candidates, weights=(3, 4, 2)):
    """The candidate entry nearest to rgb by the weighted squared distance; the first one on a tie."""
    wr, wg, wb = weights
    best, best_d = candidates[0], None
    for c in candidates:
        p = pal[c]
        d = wr * (p[0] - rgb[0]) ** 2 + wg * (p[1] - rgb[1]) ** 2 + wb * (p[2] - rgb[2]) ** 2
        if best_d is None or d < best_d:
            best, best_d = c, d
    return best


def over(under, top, t):
    """The colour top laid over under with coverage t (0..1)."""
    return tuple(u + (o - u) * t for u, o in zip(under, top))


def mix(pal, top, under, t, candidates, weights=(3, 4, 2)):
    """The candidate entry nearest to entry top laid over entry under with coverage t."""
    return nearest(pal, over(pal[under], pal[top], t), candidates, weights)
