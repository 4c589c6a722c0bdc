"""Shapes drawn supersampled and boxed down to a coverage image (0-255 a pixel): anti-aliased
edges for painting, or a hard-edged mask of the pixels at least half covered."""
from PIL import Image, ImageDraw


class Shape:
    """Coordinates are continuous: pixel (x, y) spans x..x+1, y..y+1. The drawing calls return
    the shape, so that they chain."""

    def __init__(self, w, h, supersample=4):
        self.w, self.h, self.ss = w, h, supersample
        self.big = Image.new("L", (w * supersample, h * supersample), 0)
        self.draw = ImageDraw.Draw(self.big)

    def _s(self, points):
        return [(x * self.ss, y * self.ss) for x, y in points]

    def polygon(self, points, fill=255):
        self.draw.polygon(self._s(points), fill=fill)
        return self

    def ellipse(self, cx, cy, rx, ry, fill=255):
        s = self.ss
        self.draw.ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s - 1, (cy + ry) * s - 1], fill=fill)
        return self

    def rect(self, x0, y0, x1, y1, fill=255):
        s = self.ss
        self.draw.rectangle([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], fill=fill)
        return self

    def line(self, points, width, fill=255):
        self.draw.line(self._s(points), fill=fill, width=max(1, round(width * self.ss)), joint="curve")
        return self

    def coverage(self):
        return self.big.resize((self.w, self.h), Image.BOX)

    def pixels(self, threshold=128):
        """The pixels at least half covered (threshold of 255), row by row."""
        cov = self.coverage()
        box = cov.getbbox()
        if not box:
            return []
        cp = cov.load()
        return [(x, y) for y in range(box[1], box[3]) for x in range(box[0], box[2]) if cp[x, y] >= threshold]
