#!/usr/bin/env python3
"""Frames of a window run, from its presentation log (XP_PRESENT_LOG lines
"WALL_NS FRAME VIRTUAL_NS", one per picture shown):

- the first picture, in ms after the process started (--start: its
  CLOCK_REALTIME in ns);
- over the pictures between --from and --to seconds of virtual time (where
  the program changes the picture every frame, e.g. scene 1 of the intro):
  host refreshes that repeated the picture before (a refresh slot without a
  new one) and virtual frames that were never shown, each against the least
  the two rates allow.

    present_stats.py LOG --start NS [--from S] [--to S] [--hz 60] [--vga-hz 70.086]
"""
import argparse


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--start", type=int, required=True)
    parser.add_argument("--from", dest="begin", type=float, default=0.0)
    parser.add_argument("--to", dest="end", type=float, default=1e9)
    parser.add_argument("--hz", type=float, default=60.0)
    parser.add_argument("--vga-hz", type=float, default=70.086)
    args = parser.parse_args()
    rows = [tuple(int(x) for x in line.split()) for line in open(args.log) if line.strip()]
    if not rows:
        print("no pictures shown")
        return
    print(f"first picture {(rows[0][0] - args.start) / 1e6:.0f} ms after start; {len(rows)} pictures shown")
    shown = [r for r in rows if args.begin * 1e9 <= r[2] <= args.end * 1e9]
    if len(shown) < 2:
        return
    period = 1e9 / args.hz
    repeats = skipped = 0
    for (w0, f0, _), (w1, f1, _) in zip(shown, shown[1:]):
        slots = max(1, round((w1 - w0) / period))
        repeats += slots - 1
        skipped += max(0, f1 - f0 - 1)
    frames = shown[-1][1] - shown[0][1] + 1
    refreshes = round((shown[-1][0] - shown[0][0]) / period) + 1
    least_skipped = max(0, frames - refreshes)
    least_repeats = max(0, refreshes - frames)
    print(f"virtual {args.begin:g}-{shown[-1][2] / 1e9:.1f} s: {frames} virtual frames, {refreshes} host refreshes "
          f"({args.hz:g} Hz): {repeats} refreshes repeated a picture (least possible {least_repeats}), "
          f"{skipped} frames skipped (least possible {least_skipped})")


if __name__ == "__main__":
    main()
