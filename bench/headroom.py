#!/usr/bin/env python3
"""The intro's headroom at every Escape time: for each T from 30 s to 100 s in
steps of 1 s, the intro runs headless with Escape at T (the closing, where the
voice plays over the music, follows at once from scene 2) three times: the
mix, the music alone (--no-sb) and the voice alone (--no-adlib). Printed for
each T:
  - the mix's true peak (4x oversampled) as ffmpeg's ebur128 filter measures it;
  - its sample peak, and whether the mixer's soft limit engaged (a sample past
    its knee, 0.95 of full scale: the limit leaves every sample below the knee
    as it is and lifts none above it);
  - the voice over the music in the speech band (300-3,400 Hz), over the
    stretches where the voice plays.
Then the worst of each. Needs ffmpeg and numpy; takes a few minutes.

    python3 bench/headroom.py [--bin build/bin] [--jobs 4] [--from 30 --to 100]
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import wave

import numpy as np

KNEE = 0.95
RATE = 49716


def read(path):
    with wave.open(path, "rb") as w:
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0


def true_peak(path):
    out = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af", "ebur128=peak=true", "-f", "null", "-"],
                         capture_output=True, text=True).stderr
    match = re.search(r"True peak:\s+Peak:\s+(-?[\d.]+|-inf) dBFS", out)
    return float(match.group(1)) if match else float("nan")


def band_power(x, low, high):
    """Mean power between low and high Hz: Hann frames of 4,096, half overlapping."""
    n = 4096
    if len(x) < n:
        return 0.0
    window = np.hanning(n)
    frames = np.lib.stride_tricks.sliding_window_view(x, n)[:: n // 2]
    spectrum = np.abs(np.fft.rfft(frames * window, axis=1)) ** 2
    freqs = np.fft.rfftfreq(n, 1.0 / RATE)
    return float(spectrum[:, (freqs >= low) & (freqs < high)].sum())


def voiced(voice):
    """Sample indexes where the voice plays: 10 ms blocks that are not silent."""
    block = RATE // 100
    blocks = len(voice) // block
    loud = np.abs(voice[: blocks * block]).reshape(blocks, block).max(axis=1) > 30 / 32768.0
    return np.repeat(loud, block)


def measure(binary, escape, work):
    keys = f"{escape}:esc"
    paths = {}
    for name, extra in (("mix", []), ("music", ["--no-sb"]), ("voice", ["--no-adlib"])):
        paths[name] = os.path.join(work, f"{name}-{escape}.wav")
        subprocess.run([binary, "--headless", "--keys", keys, "--max-seconds", str(escape + 15), "--wav", paths[name]] + extra,
                       capture_output=True, check=False)
    mix, music, voice = (read(paths[n]) for n in ("mix", "music", "voice"))
    length = min(len(mix), len(music), len(voice))
    where = voiced(voice[:length])
    length = len(where)
    speech = 10 * np.log10(band_power(voice[:length][where], 300, 3400) / band_power(music[:length][where], 300, 3400))
    peak = float(np.abs(mix).max())
    result = (escape, true_peak(paths["mix"]), 20 * np.log10(peak), peak > KNEE, speech, len(mix) / RATE)
    for p in paths.values():
        os.remove(p)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default="build/bin")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--from", dest="first", type=int, default=30)
    parser.add_argument("--to", dest="last", type=int, default=100)
    args = parser.parse_args()
    binary = os.path.join(args.bin, "intro")
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda t: measure(binary, t, work), range(args.first, args.last + 1)))
    print("escape  true peak  sample peak  limited  voice over music  run")
    for escape, tp, sp, limited, speech, seconds in results:
        print(f"{escape:4d} s  {tp:5.1f} dBTP  {sp:6.2f} dBFS  {'yes' if limited else 'no ':>7}  {speech:11.1f} dB  {seconds:6.1f} s")
    worst_tp = max(results, key=lambda r: r[1])
    worst_speech = min(results, key=lambda r: r[4])
    print(f"highest true peak {worst_tp[1]:.1f} dBTP (Escape at {worst_tp[0]} s); "
          f"highest sample peak {max(r[2] for r in results):.2f} dBFS; "
          f"soft limit engaged in {sum(r[3] for r in results)} of {len(results)} runs; "
          f"voice over music at least {worst_speech[4]:.1f} dB (Escape at {worst_speech[0]} s)")


if __name__ == "__main__":
    sys.exit(main())
