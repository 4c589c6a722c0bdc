#!/usr/bin/env bash
# Real-time costs of a program in its window: CPU share of the process, gaps
# in the sound a listener hears, the frames the window repeated and skipped.
#
#   bench/window_bench.sh [--load] [--no-audio] PROGRAM WALL FROM TO [PROGRAM OPTIONS...]
#
# Runs PROGRAM for WALL seconds (then SIGTERM, if it has not ended) in a
# window on a fresh Xvfb (1920x1080) and reports:
#  - the CPU share of the process (all its threads) between FROM and TO wall
#    seconds after its start, from /proc/PID/stat;
#  - with a PulseAudio server in PULSE_SERVER (bench/pulse_null_sink.sh starts
#    one with a null sink): the sink's output recorded from its monitor, as
#    a listener would hear it, and its gaps (runs of digital silence of 2 ms
#    or more between the first and last sound; the programs' own sound has
#    none, see `bench/audio_gaps.py` on a headless --wav);
#  - the presentation log (XP_PRESENT_LOG), when the program writes one:
#    first picture, repeated host refreshes, skipped virtual frames.
# --load keeps every core busy meanwhile; --no-audio runs with SDL's dummy driver.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
load=0 audio=1 inner=0
while [ $# -gt 0 ]; do
    case "$1" in
        --load) load=1; shift ;;
        --no-audio) audio=0; shift ;;
        --inner) inner=1; shift ;;  # the part inside xvfb-run
        *) break ;;
    esac
done
[ $# -ge 4 ] || { sed -n '2,20p' "$0"; exit 2; }
program="$(realpath "$1")" wall="$2" from="$3" to="$4"
shift 4

inner() {
    local hz ticks0 ticks1 pid recorder=""
    hz="$(getconf CLK_TCK)"
    ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
    if [ "$audio" -eq 1 ] && [ -n "${PULSE_SERVER:-}" ]; then
        parec -d bench.monitor --format=s16le --rate=48000 --channels=2 --latency-msec=5 >"$work/heard.raw" &
        recorder=$!
        sleep 0.3
        export SDL_AUDIODRIVER=pulseaudio
    elif [ "$audio" -eq 0 ]; then
        export SDL_AUDIODRIVER=dummy
    fi
    date +%s%N >"$work/start"
    XP_PRESENT_LOG="$work/present.log" "$program" "$@" &
    pid=$!
    sleep "$from"; ticks0="$(ticks "$pid")"
    sleep "$(echo "$to - $from" | bc)"; ticks1="$(ticks "$pid")"
    echo "threads: $(ls "/proc/$pid/task" 2>/dev/null | wc -l)"
    local left; left="$(echo "$wall - $to" | bc)"
    [ "$(echo "$left > 0" | bc)" -eq 1 ] && sleep "$left"
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    echo "exit status $?"
    echo "cpu: $(echo "scale=1; 100 * ($ticks1 - $ticks0) / $hz / ($to - $from)" | bc) % of one core from ${from} s to ${to} s"
    if [ -n "$recorder" ]; then
        sleep 0.3
        kill "$recorder"; wait "$recorder" 2>/dev/null
        python3 "$here/audio_gaps.py" ${XP_LIST_GAPS:+--list} "$work/heard.raw"
    fi
}

if [ "$inner" -eq 1 ]; then
    work="$WINDOW_BENCH_WORK"
    inner "$@"
    exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
loaders=()
if [ "$load" -eq 1 ]; then
    for _ in $(seq "$(nproc)"); do (while :; do :; done) & loaders+=($!); done
fi
flags=(--inner)
[ "$audio" -eq 0 ] && flags+=(--no-audio)
WINDOW_BENCH_WORK="$work" xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "${flags[@]}" "$program" "$wall" "$from" "$to" "$@"
for p in "${loaders[@]}"; do kill "$p"; done
if [ -s "$work/present.log" ]; then
    python3 "$here/present_stats.py" "$work/present.log" --start "$(cat "$work/start")" ${XP_FRAMES_FROM:+--from "$XP_FRAMES_FROM"} ${XP_FRAMES_TO:+--to "$XP_FRAMES_TO"}
fi
