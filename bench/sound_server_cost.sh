#!/usr/bin/env bash
# What a program's sound costs the sound server: the CPU share (all its
# threads' time on a CPU) and the wake-ups a second of a private PulseAudio
# server (one null sink, bench/pulse_null_sink.sh) between FROM and TO wall
# seconds after the program's start, the program running in a window of a
# private Xvfb with its sound going to that server; and the streams' formats
# and the latency the sink was configured for (it wakes about that often).
#
#   bench/sound_server_cost.sh FROM TO PROGRAM [ARGUMENTS...]
#
# The program is ended (SIGTERM) at TO. SDL_AUDIODRIVER is pulseaudio unless
# set (SDL 1.2 names it "pulse").
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -ge 3 ] || { sed -n '2,10p' "$0"; exit 2; }
from="$1" to="$2"
shift 2
# shellcheck source=tests/realtime/private_display.sh
. "$here/../tests/realtime/private_display.sh"
work="$(mktemp -d)"
cleanup() {
    [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null
    stop_display
    [ -s "$work/pulse/pid" ] && kill "$(cat "$work/pulse/pid")" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config"
eval "$(bash "$here/pulse_null_sink.sh" "$work/pulse")"
server="$(cat "$work/pulse/pid")"
start_display 1280x1024 || { echo "Xvfb did not start"; exit 1; }
# Nanoseconds on a CPU, all the server's threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {print ns}'; }
# Times the server's threads went to sleep (each wakes once for each).
sleeps() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-pulseaudio}" "$@" >"$work/program.log" 2>&1 &
program_pid=$!
sleep "$from"
before="$(cpu_ns "$server")" slept="$(sleeps "$server")"
sleep "$(echo "$to - $from" | bc)"
after="$(cpu_ns "$server")" woke="$(( $(sleeps "$server") - slept ))"
streams="$(pactl list short sink-inputs 2>/dev/null | cut -f5 | paste -sd, -)"  # "s16le 2ch 48000Hz" each
sink="$(pactl list sinks 2>/dev/null | grep -E "^\s*Latency" | sed "s/.*configured //" | head -1)"
kill -0 "$program_pid" 2>/dev/null || { echo "the program ended early:"; cat "$work/program.log"; exit 1; }
echo "sound server: $(echo "scale=2; 100 * ($after - $before) / 1000000000 / ($to - $from)" | bc) % of one core, $(echo "$woke / ($to - $from)" | bc) wake-ups a second (streams: ${streams:-none}; sink latency ${sink:-unknown})"
