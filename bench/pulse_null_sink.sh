#!/usr/bin/env bash
# Starts a private PulseAudio server with one null sink ("bench", 48 kHz
# stereo) for bench/window_bench.sh and prints the PULSE_SERVER to export.
# The server runs until killed (its pid is in DIR/pid), or with IDLE given
# until it has had no client for IDLE seconds.
#   eval "$(bench/pulse_null_sink.sh /tmp/bench-pulse [IDLE])"
set -euo pipefail
dir="${1:-/tmp/bench-pulse}"
idle="${2:--1}"
mkdir -p "$dir"
cat >"$dir/bench.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/native
load-module module-null-sink sink_name=bench rate=48000 channels=2
set-default-sink bench
PA
HOME="$dir" XDG_RUNTIME_DIR="$dir" pulseaudio -n -F "$dir/bench.pa" --exit-idle-time="$idle" --daemonize=no \
    --disallow-exit --log-target=file:"$dir/log.txt" >/dev/null 2>&1 &
echo $! >"$dir/pid"
for _ in $(seq 300); do  # up to 30 s on a loaded machine
    [ -S "$dir/native" ] && break
    sleep 0.1
done
echo "export PULSE_SERVER=unix:$dir/native"
