#!/usr/bin/python3
"""Previews picture.png as the scroller shows it: the palette ranges rotated frame by frame
the way the engine's colour cycling does, and a mock-up of the text strip over the picture
with the mask colours in front of it. Writes into a scratch directory (default /tmp/scroller_picture):

    cycling.gif        about four seconds of cycling at the suggested delays (every second frame)
    frames.png         a contact sheet: a few consecutive frames of the sky, one above the other
    zoom_snow.png      a close-up of a snowfall column over eight rotation steps, side by side
    mockup.png         three text strips (ramps A, B and C) at different heights over the picture

    preview_cycling.py [PICTURE.png] [OUTDIR]
"""
import os
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools"))  # the art kit
import palette_layout as layout  # noqa: E402
from artkit.vga import png_palette  # noqa: E402

W, H = 320, 200
FRAME_HZ = 70


def read_palette(img):
    raw = img.getpalette()[:768]
    raw += [0] * (768 - len(raw))
    return [[raw[i * 3 + c] >> 2 for c in range(3)] for i in range(256)]


class Cycler:
    """The engine's cycling slots: a counter per slot, a rotation once the counter reaches the delay."""

    def __init__(self, slots):
        self.slots = [[first, last, mode, delay, 0] for first, last, mode, delay in slots]

    def step(self, pal):
        for slot in self.slots:
            first, last, mode, delay, counter = slot
            counter += 1
            if counter < delay:
                slot[4] = counter
                continue
            slot[4] = 0
            span = pal[first:last + 1]
            if mode == 1:
                span = span[1:] + span[:1]     # toward lower indices
            else:
                span = span[-1:] + span[:-1]   # toward higher indices
            pal[first:last + 1] = span


def frame(img, pal):
    out = img.copy()
    out.putpalette(png_palette(pal))
    return out


def cycling_gif(img, outdir):
    pal = read_palette(img)
    cycler = Cycler(layout.CYCLES.values())
    frames = []
    for n in range(FRAME_HZ * 4):
        cycler.step(pal)
        if n % 2 == 0:
            frames.append(frame(img, pal).convert("RGB").quantize(256, method=Image.Quantize.MEDIANCUT, dither=0))
    frames[0].save(os.path.join(outdir, "cycling.gif"), save_all=True, append_images=frames[1:],
                   duration=int(2000 / FRAME_HZ), loop=0)


def contact_sheet(img, outdir, box=(0, 0, 320, 110), count=6, every=4, scale=2):
    """count frames `every` engine frames apart, cropped to box, stacked."""
    pal = read_palette(img)
    cycler = Cycler(layout.CYCLES.values())
    w, h = box[2] - box[0], box[3] - box[1]
    sheet = Image.new("RGB", (w * scale, (h * scale + 4) * count))
    for k in range(count):
        for _ in range(every):
            cycler.step(pal)
        tile = frame(img, pal).convert("RGB").crop(box).resize((w * scale, h * scale), Image.NEAREST)
        sheet.paste(tile, (0, k * (h * scale + 4)))
    sheet.save(os.path.join(outdir, "frames.png"))


def snow_zoom(img, outdir, box=(90, 40, 130, 100), steps=8, scale=5):
    """A close-up of part of the sky after each of `steps` rotations of the snow range."""
    pal = read_palette(img)
    first, last, mode, _ = layout.SNOW
    w, h = box[2] - box[0], box[3] - box[1]
    sheet = Image.new("RGB", ((w * scale + 3) * steps, h * scale), (80, 0, 0))
    for k in range(steps):
        tile = frame(img, pal).convert("RGB").crop(box).resize((w * scale, h * scale), Image.NEAREST)
        sheet.paste(tile, (k * (w * scale + 3), 0))
        Cycler([(first, last, mode, 1)]).step(pal)
    sheet.save(os.path.join(outdir, "zoom_snow.png"))


def load_font():
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",):
        if os.path.exists(path):
            return ImageFont.truetype(path, 15)
    return ImageFont.load_default()


def text_strip(text, levels, colour_of):
    """A 34-row strip of text pixels: 0 transparent, else an entry; the glyph area is rows 1-32
    and a 16-row font sits in its rows 8-23, coloured by glyph-area row."""
    strip = Image.new("L", (W, 34), 0)
    d = ImageDraw.Draw(strip)
    d.fontmode = "1"
    d.text((6, 9), text, fill=255, font=load_font())
    px = strip.load()
    out = [[0] * W for _ in range(34)]
    for r in range(34):
        for x in range(W):
            if px[x, r] and 1 <= r <= 32:
                out[r][x] = colour_of(r - 1, x, levels)
    return out


def mockup(img, outdir):
    pal = read_palette(img)
    pic = img.load()
    canvas = img.copy()
    c = canvas.load()
    mask = set(range(layout.MASK[0], layout.MASK[1] + 1))
    a0, a1 = layout.TEXT_A
    b0, b1 = layout.TEXT_B
    c0, c1 = layout.TEXT_C
    strips = [
        (8, "MERRY CHRISTMAS AND A HAPPY NEW YEAR", lambda r, x, n: a0 + (31 - r)),
        (70, "GREETINGS FLY ACROSS THE SNOWY FIELDS", lambda r, x, n: b0 + min(38, r + (x % 8))),
        (128, "LET IT SNOW * LET IT SNOW * LET IT SNOW", lambda r, x, n: c0 + min(18, abs(r - 15.5) // 1 + abs(
            (x % 8) - 3.5) // 1)),
    ]
    for top, text, colour_of in strips:
        rows = text_strip(text, None, colour_of)
        for r in range(34):
            for x in range(W):
                t = rows[r][x]
                if t and pic[x, top + r] not in mask:
                    c[x, top + r] = int(t)
    canvas.putpalette(png_palette(pal))
    canvas.convert("RGB").resize((W * 3, H * 3), Image.NEAREST).save(os.path.join(outdir, "mockup.png"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "picture.png")
    outdir = sys.argv[2] if len(sys.argv) > 2 else "/tmp/scroller_picture"
    os.makedirs(outdir, exist_ok=True)
    img = Image.open(src)
    assert img.mode == "P" and img.size == (W, H)
    cycling_gif(img, outdir)
    contact_sheet(img, outdir)
    snow_zoom(img, outdir)
    mockup(img, outdir)
    print("wrote", ", ".join(sorted(os.listdir(outdir))), "in", outdir)


if __name__ == "__main__":
    main()
