#!/usr/bin/env bash
# SIGINT and SIGTERM to a program in its window under Xvfb end it as they
# end a headless run: the WAV finished, no temporary left, "stopped by ..."
# on stderr and status 128 + the signal's number.
#
#   bash host/testing/window_signals_xvfb.sh build/bin/endpic
#
# Exit status 77 (a skip) without xvfb-run.
set -uo pipefail

program="$(realpath "$1")"
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "skipped: xvfb-run is not installed (scripts/setup.sh installs it)"
    exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/.config"
cd "$work" || exit 1
set -m  # the run's SIGINT is not ignored as a background job's would be

failures=0
for sig in INT TERM; do
    rm -f pid err.txt w.wav
    # The program's own pid, written by the shell that it replaces.
    SDL_AUDIODRIVER=dummy timeout 60 xvfb-run -a bash -c 'echo $$ > pid; exec "$0" "$@"' "$program" --wav w.wav \
        2> err.txt &
    runner=$!
    opened=""
    for _ in $(seq 300); do
        if [ -s pid ] && [ -n "$(find . -maxdepth 1 -name '.w.wav.*.tmp')" ]; then opened=1; break; fi
        sleep 0.1
    done
    [ -n "$opened" ] && kill -"$sig" "$(cat pid)"
    wait "$runner"
    status=$?
    want=$((128 + $(kill -l "$sig")))
    ok=1
    [ "$status" = "$want" ] || { echo "FAIL: SIG$sig: status $status, not $want"; ok=0; }
    grep -q "stopped by SIG$sig" err.txt || { echo "FAIL: SIG$sig: no message"; ok=0; }
    [ -z "$(find . -maxdepth 1 -name '.*.tmp')" ] || { echo "FAIL: SIG$sig: a temporary is left"; ok=0; }
    python3 -c "import struct,sys; b=open('w.wav','rb').read(); sys.exit(0 if b[:4]==b'RIFF' and struct.unpack('<I',b[4:8])[0]==len(b)-8 else 1)" \
        || { echo "FAIL: SIG$sig: the WAV is not finished"; ok=0; }
    [ "$ok" = 1 ] && echo "ok: SIG$sig: status $status, $(grep -o 'stopped by [A-Z]* at [0-9.]* s' err.txt)"
    [ "$ok" = 1 ] || { cat err.txt; failures=$((failures + 1)); }
done
exit "$failures"
