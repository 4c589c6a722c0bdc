"""The lettering of the title picture: the big "SNOWDRIFT" logo, built from chamfered block
strokes, and the art kit's small 5 x 7 pixel alphabet for the "CHRISTMAS ISSUE" line."""
from artkit.coverage import Shape
from artkit.font5x7 import GLYPHS, NARROW, text_pixels


# Logo letters on a grid 10 units high, strokes 2 units thick; each letter is (width, polygons).
LOGO_LETTERS = {
    "S": (7, [[(1, 0), (7, 0), (7, 2), (0, 2), (0, 1)], [(0, 2), (2, 2), (2, 4), (0, 4)],
              [(0, 4), (6, 4), (7, 5), (7, 6), (1, 6), (0, 5)], [(5, 6), (7, 6), (7, 8), (5, 8)],
              [(0, 8), (7, 8), (7, 9), (6, 10), (0, 10)]]),
    "N": (7, [[(0, 1), (1, 0), (2, 0), (2, 10), (0, 10)], [(5, 0), (7, 0), (7, 10), (5, 10)],
              [(0.6, 0), (2.8, 0), (6.4, 10), (4.2, 10)]]),
    "O": (7, [[(1.5, 0), (5.5, 0), (7, 1.5), (7, 2), (0, 2), (0, 1.5)], [(0, 2), (2, 2), (2, 8), (0, 8)],
              [(5, 2), (7, 2), (7, 8), (5, 8)], [(0, 8), (7, 8), (7, 8.5), (5.5, 10), (1.5, 10), (0, 8.5)]]),
    "W": (9, [[(0, 0), (2, 0), (2, 8), (0, 8)], [(7, 0), (9, 0), (9, 8), (7, 8)],
              [(3.5, 3.5), (5.5, 3.5), (5.5, 8), (3.5, 8)],
              [(0, 8), (9, 8), (9, 8.5), (7.5, 10), (1.5, 10), (0, 8.5)]]),
    "D": (7, [[(0, 0), (2, 0), (2, 10), (0, 10)], [(0, 0), (5, 0), (7, 2), (0, 2)], [(5, 2), (7, 2), (7, 8), (5, 8)],
              [(0, 8), (7, 8), (5, 10), (0, 10)]]),
    "R": (7, [[(0, 0), (2, 0), (2, 10), (0, 10)], [(0, 0), (6, 0), (7, 1), (7, 2), (0, 2)],
              [(5, 2), (7, 2), (7, 4), (5, 4)], [(0, 4), (7, 4), (7, 5), (6, 6), (0, 6)],
              [(2.6, 6), (5, 6), (7, 8.6), (7, 10), (5.2, 10)]]),
    "I": (2, [[(0, 0), (2, 0), (2, 10), (0, 10)]]),
    "F": (6, [[(0, 1), (1, 0), (6.5, 0), (6.5, 2), (0, 2)], [(0, 2), (2, 2), (2, 10), (0, 10)],
              [(2, 4), (5.5, 4), (5.5, 6), (2, 6)]]),
    "T": (7, [[(0, 0.6), (0.6, 0), (6.4, 0), (7, 0.6), (7, 2), (0, 2)], [(2.5, 2), (4.5, 2), (4.5, 10), (2.5, 10)]]),
}


def logo_mask(text, x0, y0, unit, gap, slant, w, h):
    """Pixels of the logo: letters side by side, sheared to the right by `slant` units per unit up."""
    shape = Shape(w, h)
    pen = 0.0
    for ch in text:
        width, polygons = LOGO_LETTERS[ch]
        for poly in polygons:
            shape.polygon([(x0 + (pen + px + slant * (10 - py)) * unit, y0 + py * unit) for px, py in poly])
        pen += width + gap
    return set(shape.pixels())


def logo_width(text, gap, slant):
    return sum(LOGO_LETTERS[ch][0] for ch in text) + gap * (len(text) - 1) + slant * 10


# The art kit's 5 x 7 capitals, with its narrow I; a space is three columns wide.
SMALL_FONT = {ch: NARROW.get(ch, GLYPHS[ch]) for ch in "CHRISTMAEU"}
SPACE = 3


def small_text_mask(text, x0, y0, scale, spacing):
    """Pixels of a line of the small alphabet, each font pixel a scale x scale block."""
    return text_pixels(text, SMALL_FONT, spacing, SPACE + spacing, scale, x0, y0)[0]


def small_text_width(text, scale, spacing):
    return text_pixels(text, SMALL_FONT, spacing, SPACE + spacing, scale)[1]
