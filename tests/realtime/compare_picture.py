#!/usr/bin/env python3
"""Compares a window in an X screen dump (xwd -root) with a frame as the
window scales it, pixel by pixel.

    compare_picture.py SCREEN.xwd X Y WIDTH HEIGHT FRAME.png

X, Y, WIDTH and HEIGHT place the window's picture on the screen; FRAME.png
is the frame at its own size (--capture-size native), scaled here to
WIDTH x HEIGHT by area as the window does: each output pixel the average of
the source pixels its footprint covers, weights in 1/256 rounded so that
they sum to 256, rows scaled first, each sum cut to 8 bits. Prints how many
pixels differ; exit status 1 when any does.
"""
import struct
import sys

from PIL import Image


def read_xwd(path, left, top, width, height):
    """The screen's size and the pixels of the rectangle as (r, g, b) rows."""
    with open(path, "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    (header_size, version, pixmap_format, depth, screen_width, screen_height, _xoffset, byte_order, _unit, _bit_order,
     _pad, bits_per_pixel, bytes_per_line, visual_class, red_mask, green_mask, blue_mask, _bits_per_rgb, _entries,
     colours) = header[:20]
    # Pixels of 3 or 4 bytes; a DirectColor dump's components go through its colour map.
    size = bits_per_pixel // 8
    if version != 7 or pixmap_format != 2 or size not in (3, 4) or depth < 24 or visual_class not in (4, 5):
        sys.exit(f"{path}: not a 24-bit TrueColor or DirectColor ZPixmap dump (depth {depth}, class {visual_class})")
    if left < 0 or top < 0 or left + width > screen_width or top + height > screen_height:
        return screen_width, screen_height, None
    start = header_size + 12 * colours
    order = "little" if byte_order == 0 else "big"
    shifts = [(mask & -mask).bit_length() - 1 for mask in (red_mask, green_mask, blue_mask)]
    ramps = [list(range(256)) for _ in range(3)]
    if visual_class == 5:
        entries = [struct.unpack_from(">IHHH", data, header_size + 12 * i) for i in range(colours)]
        for channel, (ramp, shift) in enumerate(zip(ramps, shifts)):
            for entry in entries:
                index = (entry[0] >> shift) & 0xFF
                ramp[index] = entry[1 + channel] >> 8
    rows = []
    for y in range(top, top + height):
        line = start + y * bytes_per_line
        pixels = (int.from_bytes(data[line + x * size : line + (x + 1) * size], order) for x in range(left, left + width))
        rows.append([tuple(ramp[(p >> s) & 0xFF] for ramp, s in zip(ramps, shifts)) for p in pixels])
    return screen_width, screen_height, rows


def axis_taps(source_size, output_size):
    """For each output pixel: its first source pixel and the weights (1/256) from there."""
    taps = []
    for o in range(output_size):
        begin, end = o * source_size, (o + 1) * source_size
        first = begin // output_size
        weights, covered, given = [], 0, 0
        pixel = first
        while pixel * output_size < end:
            covered += min(end, (pixel + 1) * output_size) - max(begin, pixel * output_size)
            up_to = (covered * 256 + (end - begin) // 2) // (end - begin)
            weights.append(up_to - given)
            given = up_to
            pixel += 1
        while weights and weights[0] == 0:  # a sliver too thin to count
            weights.pop(0)
            first += 1
        taps.append((first, [w for w in weights]))
    return taps


def blend(pixels, weights):
    return tuple(sum(p[c] * w for p, w in zip(pixels, weights)) >> 8 for c in range(3))


def scale(picture, width, height):
    source = picture.load()
    columns = axis_taps(picture.width, width)
    rows = [[blend([source[first + k, y] for k in range(len(w))], w) for first, w in columns]
            for y in range(picture.height)]
    return [[blend([rows[first + k][x] for k in range(len(w))], w) for x in range(width)]
            for first, w in axis_taps(picture.height, height)]


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    left, top, width, height = (int(v) for v in sys.argv[2:6])
    screen_width, screen_height, rows = read_xwd(sys.argv[1], left, top, width, height)
    if rows is None:
        print(f"FAIL: the window ({width}x{height} at {left}, {top}) is not all on the {screen_width}x{screen_height} screen")
        return 1
    frame = Image.open(sys.argv[6]).convert("RGB")
    expected = scale(frame, width, height)
    differing = [(x, y) for y in range(height) for x in range(width) if rows[y][x] != expected[y][x]]
    print(f"window {width}x{height} at ({left}, {top}), frame {frame.width}x{frame.height}: "
          f"{len(differing)} of {width * height} pixels differ")
    if differing:
        x, y = differing[0]
        print(f"FAIL: first at ({x}, {y}): window {rows[y][x]}, scaled frame {expected[y][x]}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
