#!/usr/bin/python3
"""Compiles the showcase script as the authoring tool reads it and checks it.

Checks: the compiled size (at most 7,000 bytes), "[END]" before the last byte,
every bracket command well formed (known letters, a separator, 1-4 character
arguments, the right argument count), every command and sub-command used, and
the limits the engine relies on (font, speed, pattern, slot numbers; the
strip inside rows 0-199; the glyph inside the 32-row area; the clip columns).

Then it plays the script as the engine would, frame by frame (one glyph every
8 pixels of motion; S w holds the loop), and prints a timeline: when each
command runs and where the glyphs stand on screen at each pause.

Usage: check_script.py [script.txt] [--fps N] [--timeline]
"""
import os
import sys

SUBS = {"C": "csdfl", "P": "cr", "T": "fdscigwlrtbmv", "S": "bw"}
ARGC = {"Cc": 5, "Cs": 2, "Cd": 2, "Cf": 2, "Cl": 2, "Pc": 4, "Pr": 2,
        "Sb": 1, "Sw": 1, "Tf": 1, "Td": 1, "Ts": 1, "Tc": 1, "Ti": 2,
        "Tw": 1, "Tl": 1, "Tr": 1, "Tt": 1, "Tb": 1, "Tm": 8, "Tv": 1, "M": 1}
LEVELS = [32, 32, 8, 8, 38, 38, 38, 38, 18]
FONT_HEIGHT = {0: 8, 1: 14, 2: 16, 3: 16, 4: 16, 5: 16, 6: 16, 7: 16}
BUILT_IN_FONTS = {3, 4}


class ScriptError(Exception):
    pass


def compile_source(text):
    out = bytearray()
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
        trailing_break = True
    else:
        trailing_break = False
    for n, line in enumerate(lines, 1):
        if line.startswith("#"):
            continue
        joined = line.endswith("\\") and not line.endswith("\\\\")
        body = line[:-1] if joined else line
        col = 0
        while col < len(body):
            ch = body[col]
            if ch == "\\":
                if body[col + 1:col + 2] == "\\":
                    out.append(0x5C)
                    col += 2
                    continue
                if body[col + 1:col + 2] == "x":
                    digits = body[col + 2:col + 4]
                    if len(digits) == 2 and all(d in "0123456789abcdefABCDEF" for d in digits):
                        out.append(int(digits, 16))
                        col += 4
                        continue
                raise ScriptError(f"line {n} column {col + 1}: bad escape")
            if not (0x20 <= ord(ch) <= 0x7E):
                raise ScriptError(f"line {n} column {col + 1}: byte {ord(ch):#x} not allowed")
            out.append(ord(ch))
            col += 1
        last = n == len(lines)
        if not joined and (not last or trailing_break):
            out.append(0x20)
    return bytes(out)


def parse(script):
    """Yields ('char', pos, byte) and ('cmd', pos, name, args) items, one pass
    through the script up to and including "[END]" (('end', pos))."""
    i = 0
    n = len(script)

    def get():
        nonlocal i
        if i >= n:
            raise ScriptError("script runs past its end without [END]")
        c = script[i]
        i += 1
        return chr(c)

    while True:
        start = i
        c = get()
        if c != "[":
            yield ("char", start, ord(c))
            continue
        c = get()
        if c == "[":
            yield ("char", start, ord("["))
            continue
        if c == "E":
            if script[i:i + 3] == b"ND]":
                i += 3
                yield ("end", start)
                return
            raise ScriptError(f"byte {start}: '[E' that is not [END]")
        if c not in "CMPTS":
            raise ScriptError(f"byte {start}: '[' before '{c}' is no command")
        if c == "M":
            name = "M"
            sep = get()
        else:
            sub = get()
            if sub not in SUBS[c]:
                raise ScriptError(f"byte {start}: unknown sub-command {c}{sub}")
            name = c + sub
            sep = get()
        if sep in "[],":
            raise ScriptError(f"byte {start}: separator '{sep}' of {name} looks like a mistake")
        close = script.index(b"]", i)
        body = script[i:close].decode("ascii")
        i = close + 1
        args = body.split(",")
        for a in args:
            if not (1 <= len(a) <= 4) or not a.isdigit():
                raise ScriptError(f"byte {start}: {name} argument '{a}' is not 1-4 digits")
        values = [int(a) for a in args]
        if name == "Tg":
            want = 1 + LEVELS[values[0]] if values and values[0] < 9 else -1
        else:
            want = ARGC[name]
        if len(values) != want:
            raise ScriptError(f"byte {start}: {name} takes {want} arguments, has {len(values)}")
        yield ("cmd", start, name, values)


class Engine:
    """The state the commands touch, with the frame model of the scroll."""

    def __init__(self, fps):
        self.fps = fps
        self.frame = 0
        self.font, self.double, self.speed = 0, 0, 4
        self.offset = 12
        self.height = 8
        self.strip_top, self.strip_bottom = 0, 165
        self.clip = (0, 319)
        self.wave = 4
        self.strip_y = 80
        self.slots = {}
        self.masks = [277] * 8
        self.coloured = False
        self.glyphs = []   # (frame drawn, x at that frame, char)

    def setup(self):
        h = FONT_HEIGHT[self.font]
        self.height = h * (2 if self.double else 1)
        self.offset = (32 - self.height) // 2

    def check(self, pos, name, v):
        def need(ok, what):
            if not ok:
                raise ScriptError(f"byte {pos}: {name} {v}: {what}")
        if name[0] == "C":
            need(v[0] < 16, "slot 0-15")
        if name == "Cc":
            need(v[3] in (0, 1, 2) and v[1] <= 255 and v[2] <= 255, "colours and mode")
        if name == "Tf":
            need(v[0] in FONT_HEIGHT, "font 0-7")
        if name == "Ts":
            need(v[0] <= 3, "speed 0-3")
        if name in ("Ti", "Tg"):
            need(v[0] <= 8, "pattern 0-8")
        if name == "Ti":
            need(v[1] + LEVELS[v[0]] <= 255, "ramp past entry 255")
        if name in ("Tt", "Tb"):
            need(v[0] <= 167, "strip limit within the screen")
        if name in ("Tl", "Tr"):
            need(v[0] <= 320, "column 0-320")
        if name == "Pr":
            need(v[1] >= 1 and v[0] + v[1] <= 256, "entries within 0-255")
        if name == "Pc":
            need(v[0] <= 255 and all(x <= 63 for x in v[1:]), "index and 6-bit colour")

    def run(self, name, v):
        if name == "Tf":
            self.font = v[0]
            self.setup()
        elif name == "Td":
            self.double = v[0]
            self.setup()
        elif name == "Ts":
            self.speed = {0: 2, 1: 4, 2: 8, 3: 8}[v[0]]
            self.setup()
        elif name == "Tv":
            self.offset = v[0]
        elif name == "Tt":
            self.strip_top = v[0]
        elif name == "Tb":
            self.strip_bottom = v[0]
        elif name == "Tl":
            self.clip = (v[0], self.clip[1])
        elif name == "Tr":
            self.clip = (self.clip[0], v[0])
        if name in ("Tl", "Tr") and self.clip[0] >= self.clip[1] and name == "Tr":
            raise ScriptError(f"clip columns {self.clip} leave no room for text")
        elif name == "Tw":
            self.wave = ((~self.wave) & 1) if v[0] == 3 else v[0]
        elif name == "Sw":
            n = max(1, min(v[0] + 6, 65535) * 182 // 1000)
            self.frame += round(n / 18.2065 * self.fps)
        elif name in ("Tc", "Ti", "Tg"):
            self.coloured = True

    def wave_step(self):
        if self.wave == 4:
            return
        if self.wave == 0:
            self.strip_y += 1
            if self.strip_y >= self.strip_bottom:
                self.wave, self.strip_y = 1, self.strip_y - 1
        else:
            self.strip_y -= 1
            if self.strip_y <= self.strip_top:
                self.wave, self.strip_y = 0, self.strip_y + 1


def main():
    args = sys.argv[1:]
    path = next((a for a in args if not a.startswith("--")), None)
    fps = 70.0
    if "--fps" in args:
        fps = float(args[args.index("--fps") + 1])
        path = None if path == args[args.index("--fps") + 1] else path
    path = path or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "script.txt")
    timeline = "--timeline" in args
    script = compile_source(open(path, encoding="ascii", errors="strict").read())
    problems = []
    if len(script) > 7000:
        problems.append(f"compiled script is {len(script)} bytes, more than 7,000")
    if b"[END]" not in script[:-1]:
        problems.append("no [END] before the last byte")
    items = list(parse(script))
    used = {it[2] for it in items if it[0] == "cmd"}
    for name in ARGC:
        if name not in used:
            problems.append(f"command {name} never used")
    vals = {}
    for it in items:
        if it[0] == "cmd":
            vals.setdefault(it[2], set()).update([tuple(it[3])])
    want_values = [("Tf", 0), ("Tf", 1), ("Tf", 2), ("M", 0), ("M", 1), ("M", 2), ("Ts", 0), ("Ts", 1)]
    for name, v in want_values:
        if (v,) not in vals.get(name, set()):
            problems.append(f"{name} {v} never used")
    if not ({(2,), (3,)} & vals.get("Ts", set())):
        problems.append("Ts 2/3 never used")
    patterns = {t[0] for n in ("Ti", "Tg") for t in vals.get(n, set())}
    if patterns != set(range(9)):
        problems.append(f"patterns used: {sorted(patterns)}")
    if not any(t[0] in BUILT_IN_FONTS for t in vals.get("Tf", set())):
        problems.append("no built-in font used")
    if not any(t[0] in range(240, 248) for t in vals.get("Tm", set())):
        problems.append("mask colours 240-247 never set")

    eng = Engine(fps)
    # the script runs twice: the second pass starts with the state the first left
    text_chars = 0
    column = 8
    for rnd in range(2):
        for it in items:
            if it[0] == "char" or it[0] == "end":
                ch = it[2] if it[0] == "char" else 0x20
                if rnd == 0 and it[0] == "char":
                    text_chars += 1
                if eng.offset + eng.height > 32:
                    problems.append(f"byte {it[1]}: glyph rows {eng.offset}+{eng.height} past 32")
                eng.glyphs.append((eng.frame, ch, eng.speed))
                frames = max(1, -(-(8 - (column - 8 if column > 8 else 0)) // eng.speed))
                frames = 8 // eng.speed
                for _ in range(frames):
                    eng.frame += 1
                    eng.wave_step()
                    if eng.strip_y + 33 > 199:
                        problems.append(f"byte {it[1]}: strip row {eng.strip_y} runs off the screen")
            else:
                _, pos, name, v = it
                eng.check(pos, name, v)
                if timeline and rnd == 0:
                    extra = ""
                    if name == "Sw":
                        extra = "  screen: " + on_screen(eng)
                    print(f"{eng.frame / fps:7.1f}s  byte {pos:5d}  {name} {','.join(map(str, v))}"
                          f"  strip {eng.strip_y}{extra}")
                eng.run(name, v)
        if rnd == 0:
            first_loop = eng.frame / fps
            eng.first_state = (eng.strip_y, eng.wave)
    print(f"compiled {len(script)} bytes, {text_chars} drawn characters, "
          f"one pass {first_loop:.0f} s at {fps:g} frames a second")
    print(f"strip at the end of a pass: row {eng.first_state[0]}, wave {eng.first_state[1]}")
    for p in dict.fromkeys(problems):
        print("PROBLEM:", p)
    return 1 if problems else 0


def on_screen(eng):
    """The text visible at the current frame, from the glyphs drawn so far."""
    row = [" "] * 40
    x = 320
    # walk back over the glyphs: the last one drawn stands rightmost
    for frame, ch, speed in reversed(eng.glyphs):
        x_left = 320 - speed * (eng.frame - frame)
        if x_left < -8:
            break
        cell = x_left // 8
        if 0 <= cell < 40:
            row[cell] = chr(ch) if 32 <= ch < 127 else "*"
    return "|" + "".join(row) + "|"


if __name__ == "__main__":
    sys.exit(main())
