"""An indexed picture being drawn: one palette entry a pixel."""
from PIL import Image


class Canvas:
    def __init__(self, w, h, fill=0):
        self.w, self.h = w, h
        self.pix = bytearray([fill]) * (w * h)

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def get(self, x, y):
        """The pixel at (x, y); outside the picture, the nearest edge pixel."""
        return self.pix[min(max(y, 0), self.h - 1) * self.w + min(max(x, 0), self.w - 1)]

    def put(self, x, y, index):
        """Sets a pixel; outside the picture, nothing."""
        if 0 <= x < self.w and 0 <= y < self.h:
            self.pix[y * self.w + x] = index

    def image(self):
        """The picture as an indexed PIL image (its palette still to be set)."""
        return Image.frombytes("P", (self.w, self.h), bytes(self.pix))
