#!/usr/bin/env python3
"""Gaps in a recording of the sound a listener heard: runs of digital silence
(every channel exactly 0) of at least MIN_MS milliseconds between the first
and the last sound. Input: raw signed 16-bit little-endian samples, or a WAV.

    audio_gaps.py FILE [--rate 48000] [--channels 2] [--min-ms 2]
"""
import argparse
import array
import sys
import wave


def frames_of(path, rate, channels):
    if path.endswith(".wav"):
        with wave.open(path, "rb") as w:
            rate, channels = w.getframerate(), w.getnchannels()
            data = w.readframes(w.getnframes())
    else:
        with open(path, "rb") as f:
            data = f.read()
    samples = array.array("h")
    samples.frombytes(data[: len(data) - len(data) % (2 * channels)])
    if sys.byteorder != "little":
        samples.byteswap()
    return samples, rate, channels


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--rate", type=int, default=48000)
    parser.add_argument("--channels", type=int, default=2)
    parser.add_argument("--min-ms", type=float, default=2.0)
    parser.add_argument("--list", action="store_true", help="print each gap's time and length")
    args = parser.parse_args()
    samples, rate, channels = frames_of(args.file, args.rate, args.channels)
    frames = len(samples) // channels
    # Silent frames: all channels 0 (mono: the sample itself).
    if channels == 1:
        silent = [s == 0 for s in samples]
    else:
        silent = [not any(samples[i * channels:(i + 1) * channels]) for i in range(frames)]
    try:
        first = silent.index(False)
    except ValueError:
        print(f"{args.file}: no sound at all ({frames / rate:.1f} s)")
        return
    last = frames - 1 - silent[::-1].index(False)
    min_frames = int(args.min_ms * rate / 1000)
    gaps, gap_frames, run = 0, 0, 0
    longest = 0
    for i in range(first, last + 1):
        if silent[i]:
            run += 1
            continue
        if run >= min_frames:
            if args.list:
                print(f"  gap at {(i - run - first) / rate:.3f} s after the first sound: {1000 * run / rate:.1f} ms")
            gaps += 1
            gap_frames += run
            longest = max(longest, run)
        run = 0
    print(f"{args.file}: {(last - first + 1) / rate:.1f} s of sound, {gaps} gaps of >= {args.min_ms:g} ms, "
          f"{1000 * gap_frames / rate:.0f} ms of silence in them, longest {1000 * longest / rate:.1f} ms")


if __name__ == "__main__":
    main()
