"""The scroller picture's palette: which entries do what, and their colours (6-bit VGA values).

Shared by make_picture.py (which paints with these entries) and preview_cycling.py (which
rotates the cycling ranges the way the engine does); both put the art kit on sys.path first.
"""
import colorsys

from artkit.ramps import gradient, loop

BLACK = 0
# The cycling ranges: (first, last, mode, suggested delay in frames).
# Mode 0 rotates toward higher indices, mode 1 toward lower.
AURORA = (16, 31, 0, 6)      # flows to the right
LAMPS = (32, 39, 0, 12)      # each bulb takes its neighbour's colour: a chase along the string
STARS = (40, 47, 0, 8)       # every star runs through the brightness ramp from its own phase
SNOW = (48, 63, 0, 2)        # the flakes fall a row a step (the near ones two)
CYCLES = {"aurora": AURORA, "lamps": LAMPS, "stars": STARS, "snow": SNOW}

TEXT_A = (64, 95)            # 32 levels, amber to white and back (a closed loop)
TEXT_B = (96, 134)           # 39 levels, a rainbow
TEXT_C = (135, 153)          # 19 levels, candy red through pink to white
TEXT_SINGLE = 154            # 154 white, 155 red, 156 green, 157 gold, 158 ice blue, 159 shadow
PICTURE = (160, 239)
MASK = (240, 247)
PICTURE_MORE = (248, 255)

# The one flat colour of the night sky: the snow entries show it wherever no flake is.
SKY_FLAT = (1, 2, 9)
SNOW_FLAKE = (58, 61, 63)    # entry 63: the flake
SNOW_TRAIL = (16, 18, 30)    # entry 62: a faint smear above it

def aurora_colours():
    # One bright crest of pale green, then green, teal, a violet fringe and back: as the range
    # rotates the crest runs along the curtain.
    return loop([(3, 16, 14), (6, 30, 20), (18, 50, 28), (40, 63, 44), (18, 52, 32), (7, 36, 28), (5, 22, 30),
                 (12, 12, 34), (18, 8, 32), (6, 10, 24)], 16)


LAMP_COLOURS = [(63, 12, 8), (63, 40, 4), (63, 62, 20), (14, 60, 14), (10, 56, 63), (24, 30, 63), (56, 16, 60),
                (63, 48, 54)]

# A slow rise to a short flash and a quick fall.
STAR_COLOURS = [(9, 10, 18), (13, 14, 23), (19, 20, 30), (28, 29, 39), (42, 43, 52), (63, 63, 63), (34, 35, 46),
                (16, 17, 27)]


def rainbow(n):
    out = []
    for i in range(n):
        h = i / (n - 1) * 0.80
        r, g, b = colorsys.hsv_to_rgb(h, 0.78, 1.0)
        out.append((int(round(r * 63)), int(round(g * 63)), int(round(b * 63))))
    return out


def text_colours():
    # Amber up to white and back down: the title's ramp rotates through these
    # 32 entries, so its two ends meet without a seam.
    a = loop([(30, 10, 0), (48, 22, 2), (60, 38, 6), (63, 52, 20), (63, 62, 48), (63, 63, 63),
              (63, 62, 48), (63, 52, 20), (60, 38, 6), (48, 22, 2)], 32)
    b = rainbow(39)
    c = gradient([(58, 6, 10), (63, 22, 28), (63, 40, 44), (63, 54, 55), (63, 63, 63)], 19)
    single = [(63, 63, 63), (60, 10, 10), (12, 52, 16), (63, 50, 12), (34, 50, 63), (2, 2, 8)]
    return a, b, c, single


# The foreground objects, all in the eight mask entries.
MASK_COLOURS = {
    "ink": (240, (1, 2, 6)),
    "fir_dark": (241, (2, 8, 10)),
    "fir": (242, (5, 17, 15)),
    "snow_shade": (243, (17, 22, 37)),
    "snow": (244, (35, 41, 54)),
    "snow_lit": (245, (56, 59, 63)),
    "lamp": (246, (63, 55, 26)),
    "red": (247, (52, 12, 8)),
}
