#!/usr/bin/env python3
"""Compares what a listener heard with the sound a headless run wrote.

    compare_heard.py HEARD.raw REFERENCE.wav FROM SECONDS
        [--min-correlation 0.95] [--max-level-db 1.5]

HEARD.raw is mono signed 16-bit little-endian sound as recorded from the
sound server (parec), REFERENCE.wav the headless run's sound at the same
rate. The reference's SECONDS from FROM is looked for in the recording at
every lag (cross-correlation by FFT). A host that falls behind for a moment
leaves a gap that moves the rest, so from there each eighth of a second that
no longer matches (correlation below 0.9) is aligned again, up to 0.4 s
either way. The normalised correlation of the pieces so aligned and the
level difference (recorded over reference, RMS) are printed and checked,
with the moves of more than 2 ms. Exit status 1 when a check fails, 2 on bad input.
"""
import argparse
import sys
import wave

import numpy as np


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            sys.exit(f"{path}: not 16-bit mono")
        rate = w.getframerate()
        samples = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    return rate, samples.astype(np.float64) / 32768.0


def best_alignment(segment, heard):
    """The lag of `heard` where `segment` correlates best, and that correlation."""
    n, m = len(segment), len(heard)
    size = 1 << int(np.ceil(np.log2(n + m)))
    products = np.fft.irfft(np.fft.rfft(heard, size) * np.conj(np.fft.rfft(segment, size)), size)[: m - n + 1]
    energy = np.concatenate(([0.0], np.cumsum(heard * heard)))
    window_energy = energy[n:] - energy[:-n]
    segment_energy = float(np.dot(segment, segment))
    # Only lags where the recording holds sound (a near-silent stretch would
    # divide by almost nothing).
    sounding = window_energy > 0.01 * segment_energy
    if not sounding.any():
        return None, 0.0
    correlation = np.where(sounding, products / np.sqrt(np.maximum(window_energy, 1e-30) * segment_energy), -1.0)
    lag = int(np.argmax(correlation))
    return lag, float(correlation[lag])


def piecewise(segment, heard, lag, rate):
    """Correlation and energy ratio of `segment` against `heard` from `lag`,
    each eighth of a second that no longer matches aligned again; and the
    moves of more than 2 ms, as (time in the segment, ms)."""
    block = rate // 8
    reach = int(0.4 * rate)
    dot = segment_energy = heard_energy = 0.0
    moves = []
    for start in range(0, len(segment) - block + 1, block):
        piece = segment[start : start + block]
        piece_energy = float(np.dot(piece, piece))
        here = heard[lag + start : lag + start + block]
        if len(here) < block:
            return None
        matches = float(np.dot(piece, here)) >= 0.9 * np.sqrt(piece_energy * float(np.dot(here, here)))
        # A piece with next to no sound of its own has nothing to align by.
        if not matches and piece_energy > 1e-4 * block:
            first = max(lag + start - reach, 0)
            found, _ = best_alignment(piece, heard[first : lag + start + block + reach])
            if found is not None:
                moved = first + found - start
                if abs(moved - lag) > rate // 500:
                    moves.append((start / rate, 1000.0 * (moved - lag) / rate))
                lag = moved
        matched = heard[lag + start : lag + start + block]
        if len(matched) < block:
            return None
        dot += float(np.dot(piece, matched))
        segment_energy += piece_energy
        heard_energy += float(np.dot(matched, matched))
    return dot / np.sqrt(max(segment_energy * heard_energy, 1e-30)), heard_energy / segment_energy, moves


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("heard")
    parser.add_argument("reference")
    parser.add_argument("start", type=float)
    parser.add_argument("seconds", type=float)
    parser.add_argument("--min-correlation", type=float, default=0.95)
    parser.add_argument("--max-level-db", type=float, default=1.5)
    args = parser.parse_args()

    rate, reference = read_wav(args.reference)
    heard = np.fromfile(args.heard, dtype="<i2").astype(np.float64) / 32768.0
    first = int(args.start * rate)
    segment = reference[first : first + int(args.seconds * rate)]
    if len(segment) < int(args.seconds * rate) or not segment.any():
        print(f"the reference has no sound from {args.start} s for {args.seconds} s")
        return 2
    if len(heard) < len(segment):
        print(f"FAIL: the recording holds only {len(heard) / rate:.2f} s")
        return 1
    lag, correlation = best_alignment(segment, heard)
    if lag is None:
        print(f"FAIL: the recording ({len(heard) / rate:.2f} s) is silent")
        return 1
    matched = heard[lag : lag + len(segment)]
    whole_level = 10.0 * np.log10(np.dot(matched, matched) / np.dot(segment, segment))
    found = f"reference {args.start:g}-{args.start + args.seconds:g} s found at {lag / rate:.3f} s of the recording"
    pieces = piecewise(segment, heard, lag, rate)
    if pieces is None:  # ran off the recording's end: the figures at the one lag
        level = whole_level
        print(f"{found}: correlation {correlation:.4f}, level {level:+.2f} dB at that lag")
    else:
        whole = f"{correlation:.4f} and {whole_level:+.2f} dB at that one lag"
        correlation, energy_ratio, moves = pieces
        level = 10.0 * np.log10(energy_ratio)
        moved = "".join(f"; moved {ms:+.0f} ms at {t:.2f} s" for t, ms in moves[:5])
        if len(moves) > 5:
            moved += f"; {len(moves) - 5} more moves"
        print(f"{found}: correlation {correlation:.4f}, level {level:+.2f} dB ({whole}){moved}")
    failed = []
    if correlation < args.min_correlation:
        failed.append(f"correlation below {args.min_correlation}")
    if abs(level) > args.max_level_db:
        failed.append(f"level off by more than {args.max_level_db} dB")
    for reason in failed:
        print("FAIL:", reason)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
