#!/usr/bin/env bash
# What a listener hears from a program in its window is what a headless run
# of it writes: the program runs SECONDS of virtual time headless with --wav,
# then in its window under Xvfb with its sound going to a private PulseAudio
# server with a null sink (48 kHz), whose monitor parec records. The headless
# sound from FROM for LENGTH seconds, resampled to the sink's rate, is looked
# for in the recording (cross-correlation) and must match it: correlation at
# least 0.95, level within 1.5 dB (compare_heard.py).
#
#   bash tests/realtime/heard_in_window.sh PROGRAM SECONDS FROM LENGTH [PROGRAM OPTIONS...]
#
# Exit status 77 (a skip) without Xvfb, pulseaudio, parec, sox or numpy.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
[ $# -ge 4 ] || { sed -n '2,14p' "$0"; exit 2; }
program="$(realpath "$1")" seconds="$2" from="$3" length="$4"
shift 4
# shellcheck source=tests/realtime/requirements.sh
. "$here/requirements.sh"
require_tools Xvfb pulseaudio pactl parec sox
python_with numpy

# shellcheck source=tests/realtime/private_display.sh
. "$here/private_display.sh"
work="$(mktemp -d)"
cleanup() {
    stop_display
    [ -s "$work/pulse/pid" ] && kill "$(cat "$work/pulse/pid")" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
# The run's own home and settings: nothing of the user's (settings file, sound server cookie) takes part.
export HOME="$work" XDG_CONFIG_HOME="$work/config"

"$program" --headless --max-seconds "$seconds" --wav reference.wav "$@" 2>headless-stderr.txt
status=$?
[ "$status" -eq 124 ] || { echo "FAIL: the headless run ended with status $status"; cat headless-stderr.txt; exit 1; }
sox reference.wav -r 48000 reference-48k.wav || { echo "FAIL: sox could not resample the headless sound"; exit 1; }

# It ends by itself 2 min after its last client, should this script be killed.
eval "$(bash "$root/bench/pulse_null_sink.sh" "$work/pulse" 120)"
pactl info >/dev/null 2>&1 || { echo "FAIL: the private PulseAudio server did not start"; cat "$work/pulse/log.txt"; exit 1; }

start_display 1280x1024 || { echo "FAIL: Xvfb did not start"; exit 1; }
parec -d bench.monitor --format=s16le --rate=48000 --channels=1 --latency-msec=20 >heard.raw &
recorder=$!
sleep 0.5
SDL_AUDIODRIVER=pulseaudio timeout $((seconds + 120)) "$program" --max-seconds "$seconds" "$@" 2>window-stderr.txt
status=$?
sleep 0.5
kill "$recorder"
wait "$recorder" 2>/dev/null
# --max-seconds ends the run with 124.
[ "$status" -eq 124 ] || { echo "FAIL: the window run ended with status $status"; cat window-stderr.txt; exit 1; }
"$python" "$here/compare_heard.py" heard.raw reference-48k.wav "$from" "$length" || {
    echo "the window's stderr:"
    cat window-stderr.txt
    exit 1
}
