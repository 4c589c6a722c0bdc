#!/usr/bin/env bash
# The window's hotkeys end to end: a program in its window under Xvfb, keys
# typed with xdotool. Ctrl+F5 writes PROGRAM-0001.png, Ctrl+F6 twice a WAV,
# the title shows the recording and the pause; a WAV started and stopped
# while paused holds no sound (virtual time stood still); the program still
# gets its own keys (Space ends it, another closes the prompt: status 0).
#
#   bash host/testing/window_hotkeys_xvfb.sh build/bin/endpic
#
# Exit status 77 (a skip) without xvfb-run or xdotool.
set -uo pipefail

script="$(realpath "$0")"
program="$(realpath "$1")"
if [ "${2:-}" != "--inner" ]; then
    for tool in xvfb-run xdotool; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
            exit 77
        fi
    done
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    cd "$work" || exit 1
    # In a sanitizer build: the desktop libraries' own leaks are not the program's.
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$script")/lsan_suppressions.txt"
    SDL_AUDIODRIVER=dummy timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$script" "$program" --inner
    exit $?
fi

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
name="$(basename "$program")"
"$program" --max-seconds 20 2>stderr.txt &
pid=$!
window="$(timeout 10 xdotool search --sync --name "^$name ")" || { echo "FAIL: no window"; kill "$pid"; exit 1; }
window="${window%%$'\n'*}"
xdotool windowfocus --sync "$window"
title() {
    sleep 0.3
    xdotool getwindowname "$window"
}

sleep 1.5
xdotool key ctrl+F5
xdotool key ctrl+F6
case "$(title)" in *"recording WAV"*) ;; *) fail "title while recording: $(title)" ;; esac
sleep 1
xdotool key ctrl+F6
case "$(title)" in *recording*) fail "title after the recording: $(title)" ;; esac
xdotool key alt+Pause
case "$(title)" in *paused*) ;; *) fail "title while paused: $(title)" ;; esac
xdotool key ctrl+F6
sleep 0.5
xdotool key ctrl+F6 alt+Pause
case "$(title)" in *paused*) fail "title after the resume: $(title)" ;; esac
xdotool key space
sleep 1
xdotool key space
wait "$pid"
status=$?

[ "$status" -eq 0 ] || fail "exit status $status (124: the program never got its keys)"
[ "$(head -c 8 "$name-0001.png" 2>/dev/null | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] ||
    fail "$name-0001.png is missing or no PNG"
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
# 16-bit mono at 49,716 Hz: about 1 s between the keys.
[ "$(size "$name-0001.wav")" -gt 50000 ] || fail "$name-0001.wav holds $(size "$name-0001.wav") bytes, not about a second"
# The writer keeps room for 64-bit sizes: its header is 112 bytes before the samples.
[ "$(size "$name-0002.wav")" -eq 112 ] || fail "$name-0002.wav (recorded while paused) holds $(size "$name-0002.wav") bytes, not a bare header"
for file in "$name-0001.png" "$name-0001.wav" "$name-0002.wav"; do
    grep -qx "$name: wrote $file" stderr.txt || fail "stderr does not name $file"
done
if [ "$failures" -gt 0 ]; then
    echo "stderr of the run:"
    cat stderr.txt
    exit 1
fi
echo "passed"
