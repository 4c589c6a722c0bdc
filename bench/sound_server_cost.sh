#!/usr/bin/env bash
# What a program's sound costs the sound server: the CPU share of a private
# PulseAudio server (one null sink, bench/pulse_null_sink.sh) between FROM
# and TO wall seconds after the program's start, the program running in a
# window of a private Xvfb with its sound going to that server.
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
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-pulseaudio}" "$@" >"$work/program.log" 2>&1 &
program_pid=$!
sleep "$from"
before="$(ticks "$server")"
sleep "$(echo "$to - $from" | bc)"
after="$(ticks "$server")"
kill -0 "$program_pid" 2>/dev/null || { echo "the program ended early:"; cat "$work/program.log"; exit 1; }
echo "sound server: $(echo "scale=2; 100 * ($after - $before) / $(getconf CLK_TCK) / ($to - $from)" | bc) % of one core"
