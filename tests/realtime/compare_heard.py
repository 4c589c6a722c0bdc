#!/usr/bin/env python3
"""Compares what a listener heard with the sound a headless run wrote.

    compare_heard.py HEARD.raw REFERENCE.wav FROM SECONDS
        [--min-correlation 0.95] [--max-level-db 1.5]

HEARD.raw is mono signed 16-bit little-endian sound as recorded from the
sound server (parec), REFERENCE.wav the headless run's sound at the same
rate. The reference's SECONDS from FROM is looked for in the recording at
every lag (cross-correlation by FFT). A host that fell behind for a moment
leaves a gap that delays the rest, so each quarter second is then aligned
again, at the same lag or up to 0.4 s later than the one before: the
normalised correlation of the pieces so aligned and the level difference
(recorded over reference, RMS) are printed and checked, with the lags at
which the recording was found. Exit status 1 when a check fails, 2 on bad
input.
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
    """Correlation and energies of `segment` against `heard`, each quarter
    second aligned again at `lag` or later; also the lags where it moved."""
    # Where the first second is: the whole segment's best lag may be that of
    # its part after a gap.
    first = max(lag - int(1.5 * rate), 0)
    found, _ = best_alignment(segment[:rate], heard[first : lag + int(0.4 * rate) + rate])
    if found is not None:
        lag = first + found
    start_lag = lag
    block = rate // 4
    dot = segment_energy = heard_energy = 0.0
    moves = []
    for start in range(0, len(segment) - block + 1, block):
        piece = segment[start : start + block]
        first = max(lag - rate // 200 + start, 0)
        window = heard[first : first + block + int(0.4 * rate)]
        if len(window) < block:
            return None
        found, _ = best_alignment(piece, window)
        if found is None:
            found = lag + start - first
        matched = window[found : found + block]
        moved = first + found - start
        if abs(moved - lag) > rate // 500:  # more than 2 ms: a gap, not the resampler's jitter
            moves.append(moved)
        lag = moved
        dot += float(np.dot(piece, matched))
        segment_energy += float(np.dot(piece, piece))
        heard_energy += float(np.dot(matched, matched))
    return dot / np.sqrt(max(segment_energy * heard_energy, 1e-30)), heard_energy / segment_energy, start_lag, moves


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
        print(f"the recording holds only {len(heard) / rate:.2f} s")
        return 1
    lag, correlation = best_alignment(segment, heard)
    if lag is None:
        print(f"the recording ({len(heard) / rate:.2f} s) is silent")
        return 1
    matched = heard[lag : lag + len(segment)]
    whole = f"found at {lag / rate:.3f} s of the recording (correlation {correlation:.4f} at that lag)"
    pieces = piecewise(segment, heard, lag, rate)
    if pieces is None:  # the pieces ran off the recording's end: the whole segment's figures
        level = 10.0 * np.log10(np.dot(matched, matched) / np.dot(segment, segment))
        print(f"reference {args.start:g}-{args.start + args.seconds:g} s {whole}, level {level:+.2f} dB; "
              f"aligned again each quarter second, it runs off the recording's end")
    else:
        correlation, energy_ratio, lag, moves = pieces
        level = 10.0 * np.log10(energy_ratio)
        gaps = "".join(f", at {m / rate:.3f} s after a gap" for m in moves)
        print(f"reference {args.start:g}-{args.start + args.seconds:g} s {whole}; each quarter second aligned "
              f"again, from {lag / rate:.3f} s{gaps}: correlation {correlation:.4f}, level {level:+.2f} dB")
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
