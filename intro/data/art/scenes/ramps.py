"""The colour ramps of both scene pictures: IntroPalette entries 1-191.

Each ramp runs from dark to light. Its colours are interpolated in 6-bit RGB between key colours,
so the hue drifts along the ramp (cold shadows, warm highlights) the way a hand-built ramp does.
"""
from artkit.ramps import positioned

# name: (number of entries, [(position 0..1, (r, g, b))...])
RAMP_KEYS = (
    ("sky", 24, [(0.0, (1, 1, 7)), (0.25, (2, 3, 13)), (0.5, (4, 7, 21)), (0.7, (8, 12, 28)),
                 (0.86, (14, 18, 35)), (1.0, (25, 26, 42))]),
    ("snow", 20, [(0.0, (5, 6, 16)), (0.2, (10, 13, 26)), (0.45, (20, 25, 40)), (0.7, (36, 41, 54)),
                  (0.88, (50, 54, 61)), (1.0, (62, 63, 63))]),
    ("moon", 6, [(0.0, (40, 41, 42)), (0.6, (56, 57, 52)), (1.0, (63, 63, 56))]),
    ("warm", 16, [(0.0, (16, 4, 2)), (0.2, (34, 10, 2)), (0.45, (54, 24, 4)), (0.65, (62, 40, 10)),
                  (0.85, (63, 54, 26)), (1.0, (63, 63, 50))]),
    ("gold", 12, [(0.0, (12, 6, 2)), (0.3, (30, 18, 4)), (0.6, (48, 36, 8)), (0.8, (60, 50, 18)),
                  (1.0, (63, 62, 42))]),
    ("red", 16, [(0.0, (8, 0, 3)), (0.25, (22, 2, 6)), (0.5, (40, 4, 8)), (0.75, (54, 12, 12)),
                 (0.9, (62, 28, 22)), (1.0, (63, 44, 38))]),
    ("green", 16, [(0.0, (0, 4, 5)), (0.25, (2, 10, 8)), (0.5, (6, 19, 12)), (0.75, (14, 30, 16)),
                   (0.9, (26, 42, 22)), (1.0, (42, 52, 32))]),
    ("brown", 16, [(0.0, (5, 3, 3)), (0.25, (13, 7, 5)), (0.5, (24, 14, 8)), (0.75, (38, 26, 14)),
                   (0.9, (48, 36, 22)), (1.0, (58, 48, 34))]),
    ("skin", 10, [(0.0, (22, 10, 8)), (0.35, (40, 22, 16)), (0.65, (54, 36, 26)), (0.85, (61, 46, 36)),
                  (1.0, (63, 54, 46))]),
    ("ice", 16, [(0.0, (1, 3, 12)), (0.2, (3, 9, 26)), (0.4, (8, 20, 42)), (0.6, (18, 36, 54)),
                 (0.8, (36, 52, 62)), (1.0, (60, 63, 63))]),
    ("purple", 14, [(0.0, (2, 0, 5)), (0.3, (7, 2, 13)), (0.6, (14, 5, 22)), (0.85, (22, 9, 30)),
                    (1.0, (30, 14, 38))]),
    ("grey", 8, [(0.0, (2, 2, 4)), (0.3, (7, 7, 11)), (0.6, (16, 16, 22)), (1.0, (34, 34, 40))]),
    ("coat", 10, [(0.0, (2, 3, 10)), (0.3, (4, 9, 24)), (0.6, (10, 20, 40)), (0.85, (22, 34, 54)),
                  (1.0, (38, 48, 62))]),
)

FIRST_INDEX = 1
LAST_INDEX = 191


def build_ramps():
    """Returns [(name, first index, [(r, g, b)...])...] laid out from entry 1 on."""
    ramps = []
    index = FIRST_INDEX
    for name, count, keys in RAMP_KEYS:
        ramps.append((name, index, positioned(keys, count)))
        index += count
    if index - 1 > LAST_INDEX:
        raise ValueError(f"scene ramps need entries up to {index - 1}, only 1-{LAST_INDEX} are theirs")
    return ramps


def scenes_txt(ramps):
    lines = ["# IntroPalette entries 1-191: the colours of the scene pictures. INDEX RED GREEN BLUE, 6-bit.",
             "# Written by ../scenes/make_scenes.py from its colour ramps, dark to light."]
    for name, first, colours in ramps:
        lines.append(f"# {name}: {first}-{first + len(colours) - 1}")
        for i, (r, g, b) in enumerate(colours):
            lines.append(f"{first + i} {r} {g} {b}")
    return "\n".join(lines) + "\n"
