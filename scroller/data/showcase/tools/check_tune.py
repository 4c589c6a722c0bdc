#!/usr/bin/python3
"""Reads the showcase tune as the authoring tool does and reports on it:
event count, ticks per event on the timer grid, playing time before it
repeats, pitch range, and any two equal notes tied together by legato
(articulation 0 joins them into one long tone on the speaker)."""
import os
import re
import sys
from fractions import Fraction

TICK_HZ = Fraction(1193182, 65536)
NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
NOTE = re.compile(r"^([A-G])([#b]?)([1-9]):([0-9./]+)(?::([0-9]+))?$")


def length(text):
    return Fraction(text) if "/" in text else Fraction(text)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tune.txt")
    tempo, artic = None, 0
    beats = Fraction(0)   # running total in minutes x tempo, kept as time
    time = Fraction(0)    # seconds
    last_tick = 0
    events = []
    for n, line in enumerate(open(path), 1):
        items = line.split("#")[0].split()
        i = 0
        while i < len(items):
            it = items[i]
            if it == "|":
                i += 1
                continue
            if it in ("tempo", "articulation"):
                value = Fraction(items[i + 1])
                if it == "tempo":
                    tempo = value
                else:
                    artic = int(value)
                i += 2
                continue
            if it.startswith("r:"):
                pitch, a, dur = None, 0, length(it[2:])
            else:
                m = NOTE.match(it)
                if not m:
                    sys.exit(f"line {n}: bad item {it}")
                semis = NAMES[m[1]] + {"": 0, "#": 1, "b": -1}[m[2]]
                pitch = int(m[3]) * 12 + semis
                dur = length(m[4])
                a = int(m[5]) if m[5] is not None else artic
            time += dur * 60 / tempo
            tick = round(time * TICK_HZ)
            ticks = max(1, tick - last_tick)
            last_tick = tick
            if ticks > 255:
                sys.exit(f"line {n}: {ticks} ticks is too long")
            events.append((pitch, a, ticks, n))
            i += 1
    total = sum(e[2] for e in events)
    pitches = [e[0] for e in events if e[0] is not None]
    name = lambda p: "C C# D Eb E F F# G Ab A Bb B".split()[p % 12] + str(p // 12)
    print(f"{len(events)} events, {total} ticks = {float(total / TICK_HZ):.1f} s before it repeats")
    print(f"range {name(min(pitches))} - {name(max(pitches))}")
    sounding = sum((e[2] * (10 - e[1]) // 10) if e[0] is not None else 0 for e in events)
    print(f"sounding {100 * sounding / total:.0f}% of the time, "
          f"{sum(1 for e in events if e[0] is None)} rests")
    short = sorted({e[2] for e in events})
    print("event lengths in ticks:", short)
    for a, b in zip(events, events[1:]):
        if a[0] is not None and a[0] == b[0] and a[1] == 0:
            print(f"line {a[3]}: legato into the same note, the two merge")


if __name__ == "__main__":
    main()
