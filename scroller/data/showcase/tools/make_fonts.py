#!/usr/bin/python3
"""Draws the showcase set's built-in fonts as glyph sheets.

fonts/font3.png  "Snowball": a bold, tall display face (strokes two pixels
                 wide, 6 x 14 on the 8 x 16 cell).
fonts/font4.png  "Holly": a light serif face (one-pixel strokes, 13 rows,
                 serifs on the stems), made for double height titles too.

Both come from the 5 x 7 skeletons of the art kit (tools/artkit/font5x7.py),
with the forms of face_forms.py; codes 80h-84h carry the festive pictograms
of that file. A sheet is 128 x 256 pixels, 16 x 16 cells of 8 x 16,
character code = cell row x 16 + cell column; palette index 0 is the
background, index 1 a set pixel. Output is byte-for-byte repeatable.

Usage: make_fonts.py [OUTPUT_DIR]   (default: ../fonts next to this script)
"""
import os
import sys
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parents[4] / "tools"))  # the art kit
from artkit.font5x7 import GLYPHS  # noqa: E402
from face_forms import BOLD_WIDE, SERIF_WHOLE, SYMBOLS  # noqa: E402

CELL_W, CELL_H = 8, 16


def skeleton(ch):
    rows = GLYPHS[ch]
    return lambda i, j: 0 <= i < len(rows) and 0 <= j < 5 and rows[i][j] == "#"


def bold_face(ch):
    """Each skeleton row twice, each pixel widened one to the right."""
    cell = [[0] * CELL_W for _ in range(CELL_H)]
    if ch in BOLD_WIDE:
        for i, row in enumerate(BOLD_WIDE[ch]):
            for x, c in enumerate(row):
                cell[1 + 2 * i][x] = cell[2 + 2 * i][x] = int(c == "#")
        return cell
    on = skeleton(ch)
    for i in range(7):
        for x in range(6):
            if on(i, x) or on(i, x - 1):
                cell[1 + 2 * i][x + 1] = 1
                cell[2 + 2 * i][x + 1] = 1
    # A descender's row below the baseline: one row, the cell's last.
    for x in range(6):
        if on(7, x) or on(7, x - 1):
            cell[15][x + 1] = 1
    return cell


def serif_face(ch):
    """One-pixel strokes; rows doubled only where a stroke goes on down, so
    horizontals stay thin; serifs at the free ends of straight letter stems."""
    if ch in SERIF_WHOLE:
        return [[1 if c == "#" else 0 for c in row] for row in SERIF_WHOLE[ch]]
    on = skeleton(ch)
    cell = [[0] * CELL_W for _ in range(CELL_H)]

    def put(row, j):
        if 0 <= j + 1 < CELL_W and row < CELL_H:
            cell[row][j + 1] = 1

    for i in range(8):
        for j in range(5):
            if not on(i, j):
                continue
            put(1 + 2 * i, j)
            if i < 7 and (on(i + 1, j - 1) or on(i + 1, j) or on(i + 1, j + 1)):
                put(2 + 2 * i, j)
    if not ch.isalpha():
        return cell

    def serif(row, i, j):
        # a serif pixel only where it stays clear of the letter's own strokes
        for side in (-1, 1):
            if not on(i, j + side) and not on(i, j + 2 * side):
                put(row, j + side)

    for j in range(5):
        for i in (0, 2):  # stem tops on the cap line and the x-height line
            if not on(i - 1, j) and on(i, j) and on(i + 1, j) and on(i + 2, j):
                serif(1 + 2 * i, i, j)
        if on(6, j) and on(5, j) and on(4, j) and len(GLYPHS[ch]) < 8:  # stem feet on the baseline (not of tails)
            serif(13, 6, j)
    return cell


def symbol(code):
    return [[1 if c == "#" else 0 for c in row] for row in SYMBOLS[code]]


def sheet(face):
    image = Image.new("P", (16 * CELL_W, 16 * CELL_H), 0)
    image.putpalette([0, 0, 0, 255, 255, 255] + [0, 0, 0] * 254)
    pixels = image.load()
    glyphs = {ord(ch): face(ch) for ch in GLYPHS}
    glyphs.update({code: symbol(code) for code in SYMBOLS})
    for code, cell in glyphs.items():
        left, top = (code % 16) * CELL_W, (code // 16) * CELL_H
        for y in range(CELL_H):
            for x in range(CELL_W):
                pixels[left + x, top + y] = cell[y][x]
    return image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "fonts")
    os.makedirs(out, exist_ok=True)
    for name, face in (("font3.png", bold_face), ("font4.png", serif_face)):
        sheet(face).save(os.path.join(out, name), optimize=False)


if __name__ == "__main__":
    main()
