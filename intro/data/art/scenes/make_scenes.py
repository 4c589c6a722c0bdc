#!/usr/bin/python3
"""Draws the intro's scene pictures as indexed PNGs with the full IntroPalette, and writes the
scene entries of that palette (palette/scenes.txt, entries 1-191).

Run with /usr/bin/python3 (needs PIL). Deterministic: every random choice is seeded, so a rerun
rewrites the same files. Output, beside this script:
  scene1_background.png  320 x 200  the village on Christmas Eve, the children and their snowman
  scene1_foreground.png   90 x 49   the figures' lower part, drawn at (230, 150) over the letters
  scene2_title.png       320 x 151  the magazine's title picture
  scene2_frame.png       320 x 49   the frame over the letter strip, its inside transparent (254)
"""
import sys

sys.dont_write_bytecode = True

from pathlib import Path  # noqa: E402

HERE = Path(__file__).resolve().parent
PALETTE_DIR = HERE.parent / "palette"
sys.path.insert(0, str(PALETTE_DIR))
sys.path.insert(0, str(HERE.parents[3] / "tools"))  # the art kit

import palette as intro_palette  # noqa: E402
from pixelkit import Colours  # noqa: E402
from ramps import build_ramps, scenes_txt  # noqa: E402
import scene1  # noqa: E402
import scene2  # noqa: E402


def main():
    ramps = build_ramps()
    (PALETTE_DIR / "scenes.txt").write_text(scenes_txt(ramps))
    pal = intro_palette.load_intro_palette()
    col = Colours(ramps, pal)

    background, figures = scene1.draw_background(col)
    background.save(HERE / "scene1_background.png", pal)
    scene1.cut_foreground(col, background, figures).save(HERE / "scene1_foreground.png", pal)
    scene2.draw_title(col).save(HERE / "scene2_title.png", pal)
    scene2.draw_frame(col).save(HERE / "scene2_frame.png", pal)


if __name__ == "__main__":
    main()
