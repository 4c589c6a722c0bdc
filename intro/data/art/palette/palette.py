"""IntroPalette, merged from fixed.txt, scenes.txt and font.txt beside this file.

Each file holds lines "INDEX RED GREEN BLUE" with 6-bit components (0-63); '#' starts a comment.
Entries that no file names are black. The picture generators use this to write indexed PNGs
whose palette is IntroPalette (the art kit's vga.save_png).
"""
from pathlib import Path

HERE = Path(__file__).resolve().parent
TRANSPARENT = 254
FILES = ("fixed.txt", "scenes.txt", "font.txt")
RANGES = {"fixed.txt": {0, 254, 255}, "scenes.txt": set(range(1, 192)), "font.txt": set(range(192, 254))}


def load_intro_palette():
    """Returns 256 (r, g, b) tuples of 6-bit components."""
    pal = [(0, 0, 0)] * 256
    for name in FILES:
        for lineno, line in enumerate((HERE / name).read_text().splitlines(), 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            i, r, g, b = (int(v) for v in line.split())
            if i not in RANGES[name] or not all(0 <= v <= 63 for v in (r, g, b)):
                raise ValueError(f"{name}:{lineno}: entry {i} ({r} {g} {b}) outside this file's range")
            pal[i] = (r, g, b)
    return pal

