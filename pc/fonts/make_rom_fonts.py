#!/usr/bin/env python3
"""Builds the video BIOS's ROM fonts (8x8, 8x14, 8x16) in code page 437 order
from Debian's Linux console fonts (package console-data).

Each output file holds 256 glyphs, one byte per scan line, top line first,
bit 7 the leftmost pixel: 256 x height bytes. Every one of the 256 CP437
characters is looked up by its Unicode code point in the source fonts, in the
order given for that size; the first font that has the character supplies its
glyph. A font with a Unicode table is searched through it; a font without one
is read in the layout of the DOS code page it was drawn for.

Run once when the sources change; the outputs are committed, so building the
project does not need the console fonts:

    pc/fonts/make_rom_fonts.py --output-dir pc/fonts
"""

import argparse
import codecs
import gzip
import os
import struct
import sys
import tempfile

# Characters 00h-1Fh and 7Fh as the PC's character generator draws them.
CONTROL_GRAPHICS = ("\u0000\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
                    "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")
HOUSE = "\u2302"

# Output size -> source fonts: (file, code page of its layout when it has no Unicode table).
RECIPES = {
    8: [("cp865-8x8.psf.gz", "cp865"), ("cp850-8x8.psf.gz", "cp850")],
    14: [("cp865-8x14.psf.gz", "cp865"), ("cp850-8x14.psf.gz", "cp850")],
    16: [("default8x16.psf.gz", None)],
}


class FontError(Exception):
    pass


def code_page_characters(code_page):
    """The 256 characters of a DOS code page, with the PC's graphic forms of 00h-1Fh and 7Fh."""
    chars = list(CONTROL_GRAPHICS)
    chars += list(bytes(range(0x20, 0x7F)).decode(code_page))
    chars.append(HOUSE)
    chars += list(bytes(range(0x80, 0x100)).decode(code_page))
    return chars


def read_psf(path):
    """Returns (height, glyphs, unicode table or None) of a PSF 1 or PSF 2 font."""
    try:
        with gzip.open(path) as f:
            data = f.read()
    except OSError as e:
        raise FontError(f"{path}: cannot read ({e.strerror or e})")
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyph_bytes = height
        start = 4
        width = 8
        has_table = bool(mode & 6)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        _, start, flags, count, glyph_bytes, height, width = struct.unpack("<7I", data[4:32])
        has_table = bool(flags & 1)
    else:
        raise FontError(f"{path}: not a PSF font")
    if width != 8 or glyph_bytes != height:
        raise FontError(f"{path}: glyphs are not 8 pixels wide")
    end = start + count * glyph_bytes
    if len(data) < end:
        raise FontError(f"{path}: truncated glyph data")
    glyphs = [data[start + i * glyph_bytes:start + (i + 1) * glyph_bytes] for i in range(count)]
    if not has_table:
        return height, glyphs, None
    table = {}
    pos = end
    try:
        if data[:2] == b"\x36\x04":
            for g in range(count):
                while True:
                    (u,) = struct.unpack_from("<H", data, pos)
                    pos += 2
                    if u == 0xFFFF:
                        break
                    if u != 0xFFFE:
                        table.setdefault(chr(u), g)
        else:
            for g in range(count):
                stop = data.index(b"\xff", pos)
                singles = data[pos:stop].split(b"\xfe")[0]
                pos = stop + 1
                for ch in singles.decode("utf-8"):
                    table.setdefault(ch, g)
    except (struct.error, ValueError, UnicodeDecodeError):
        raise FontError(f"{path}: damaged Unicode table")
    return height, glyphs, table


def build_font(fonts_dir, height, sources):
    fonts = []
    for name, code_page in sources:
        path = os.path.join(fonts_dir, name)
        h, glyphs, table = read_psf(path)
        if h != height:
            raise FontError(f"{path}: glyphs are {h} lines high, not {height}")
        if table is None:
            if code_page is None:
                raise FontError(f"{path}: no Unicode table and no code page given")
            table = {}
            for index, ch in enumerate(code_page_characters(code_page)):
                table.setdefault(ch, index)
        fonts.append((glyphs, table))
    out = bytearray()
    blank = bytes(height)
    for code, ch in enumerate(code_page_characters("cp437")):
        if code == 0:
            out += blank  # NUL shows as an empty cell
            continue
        for glyphs, table in fonts:
            if ch in table:
                out += glyphs[table[ch]]
                break
        else:
            raise FontError(f"{sources[0][0]}: no glyph for character {code:02X}h (U+{ord(ch):04X})")
    return bytes(out)


def write_atomically(path, data):
    directory = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(dir=directory, prefix=".rom_font.")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except OSError as e:
        os.unlink(tmp)
        raise FontError(f"{path}: cannot write ({e.strerror or e})")


def main():
    parser = argparse.ArgumentParser(
        description="Builds rom_font_8x8.bin, rom_font_8x14.bin and rom_font_8x16.bin (CP437 order) "
                    "from the Linux console fonts.")
    parser.add_argument("--fonts-dir", default="/usr/share/consolefonts",
                        help="directory of the console fonts (default: %(default)s)")
    parser.add_argument("--output-dir", required=True, help="where the .bin files are written")
    args = parser.parse_args()
    try:
        built = {h: build_font(args.fonts_dir, h, sources) for h, sources in RECIPES.items()}
        for h, data in built.items():
            write_atomically(os.path.join(args.output_dir, f"rom_font_8x{h}.bin"), data)
    except FontError as e:
        print(f"make_rom_fonts: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
