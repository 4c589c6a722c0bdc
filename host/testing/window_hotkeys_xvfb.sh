#!/usr/bin/env bash
# The window's hotkeys end to end: a program in its window under Xvfb, keys
# typed with xdotool, run from a directory it cannot write in. Ctrl+F5
# writes PROGRAM-0001.png into the capture folder ($HOME/Pictures/
# xmas-presentation, made then) and shows a message over the picture (seen
# in an X screenshot of the window, gone a few seconds later), which a second
# screenshot taken meanwhile does not hold; Ctrl+F6 twice a WAV, the title
# shows the recording and the pause; a WAV started and stopped while paused
# holds no sound (virtual time stood still); the program still gets its own
# keys (Space ends it, another closes the prompt: status 0). Alt+Enter
# (there is no window manager) covers the screen with the whole picture.
#
#   bash host/testing/window_hotkeys_xvfb.sh build/bin/endpic
#
# Exit status 77 (a skip) without xvfb-run or xdotool.
set -uo pipefail

script="$(realpath "$0")"
program="$(realpath "$1")"
if [ "${2:-}" != "--inner" ]; then
    for tool in xvfb-run xdotool xwd python3; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
            exit 77
        fi
    done
    work="$(mktemp -d)"
    trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
    mkdir "$work/home" "$work/readonly"
    chmod 555 "$work/readonly"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
    cd "$work/readonly" || exit 1
    SDL_AUDIODRIVER=dummy timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$script" "$program" --inner
    exit $?
fi

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
name="$(basename "$program")"
captures="$HOME/Pictures/xmas-presentation"
log="$HOME/stderr.txt"
"$program" --max-seconds 20 --scale 2 2>"$log" &
pid=$!
window="$(timeout 10 xdotool search --sync --name "^$name ")" || { echo "FAIL: no window"; kill "$pid"; exit 1; }
window="${window%%$'\n'*}"
xdotool windowfocus --sync "$window"
title() {
    sleep 0.3
    xdotool getwindowname "$window"
}

# The pixels of the window, as X shows them (32-bit ZPixmap, LSB first).
pixels() {
    xwd -id "$window" -silent >"$HOME/$1.xwd" || fail "xwd failed"
}
# Where the two pictures differ: "COUNT LEFT TOP RIGHT BOTTOM WHITE" (WHITE: of them, text-white in the first).
differences() {
    python3 - "$HOME/$1.xwd" "$HOME/$2.xwd" <<'PYTHON'
import struct, sys
def read(path):
    data = open(path, 'rb').read()
    h = struct.unpack('>25I', data[:100])
    size, ncolors, width, height, stride = h[0], h[19], h[4], h[5], h[12]
    return width, height, stride, data[size + 12 * ncolors:]
w, h, stride, a = read(sys.argv[1])
_, _, _, b = read(sys.argv[2])
count = white = 0
box = [w, h, -1, -1]
for y in range(h):
    for x in range(w):
        i = y * stride + 4 * x
        if a[i:i + 3] != b[i:i + 3]:
            count += 1
            white += a[i:i + 3] == b'\xff\xff\xff'
            box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
print(count, *box, white)
PYTHON
}

sleep 1.5
xdotool key ctrl+F5
sleep 0.5
pixels message
xdotool key ctrl+F5
sleep 5  # the messages go after 4 s
pixels picture
read -r count left top right bottom white <<<"$(differences message picture)"
# At --scale 2 (640 x 480) the box stands at (8, 8), 24 rows high a line (at most three).
if [ "$count" -lt 200 ] || [ "$white" -lt 100 ] || [ "$left" -lt 8 ] || [ "$top" -lt 8 ] || [ "$bottom" -gt 64 ]; then
    fail "no message over the picture: $count pixels differ ($white white) in $left,$top-$right,$bottom"
fi
cmp -s "$captures/$name-0001.png" "$captures/$name-0002.png" ||
    fail "the screenshot taken while the message showed differs from the one before"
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
# Alt+Enter without a window manager: the window covers the screen and shows
# the whole picture (its bottom right corner too), then goes back.
xdotool key alt+Return
sleep 1
geometry="$(xdotool getwindowgeometry "$window" | tail -1)"
case "$geometry" in *1280x1024*) ;; *) fail "fullscreen window: $geometry" ;; esac
pixels fullscreen
lit="$(python3 - "$HOME/fullscreen.xwd" <<'PYTHON'
import struct, sys
data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
pixels, width, stride = data[h[0] + 12 * h[19]:], h[4], h[12]
# The 4:3 picture fills 1280 x 960 from row 32: its bottom right eighth.
print(sum(pixels[y * stride + 4 * x:y * stride + 4 * x + 3] != b'\0\0\0'
          for y in range(32 + 840, 32 + 960) for x in range(1120, 1280)))
PYTHON
)"
[ "$lit" -gt 1000 ] || fail "fullscreen shows $lit lit pixels in the picture's bottom right corner"
xdotool key alt+Return
sleep 1
geometry="$(xdotool getwindowgeometry "$window" | tail -1)"
case "$geometry" in *640x480*) ;; *) fail "window after fullscreen: $geometry" ;; esac
xdotool key space
sleep 1
xdotool key space
wait "$pid"
status=$?

[ "$status" -eq 0 ] || fail "exit status $status (124: the program never got its keys)"
[ "$(head -c 8 "$captures/$name-0001.png" 2>/dev/null | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] ||
    fail "$captures/$name-0001.png is missing or no PNG"
[ -z "$(ls -A .)" ] || fail "files in the current directory: $(ls -A .)"
cd "$captures" || exit 1
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
# 16-bit mono at 49,716 Hz: about 1 s between the keys.
[ "$(size "$name-0001.wav")" -gt 50000 ] || fail "$name-0001.wav holds $(size "$name-0001.wav") bytes, not about a second"
# The writer keeps room for 64-bit sizes: its header is 112 bytes before the samples.
[ "$(size "$name-0002.wav")" -eq 112 ] || fail "$name-0002.wav (recorded while paused) holds $(size "$name-0002.wav") bytes, not a bare header"
for file in "$name-0001.png" "$name-0001.wav" "$name-0002.wav"; do
    grep -qx "$name: wrote $captures/$file" "$log" || fail "stderr does not name $captures/$file"
done
if [ "$failures" -gt 0 ]; then
    echo "stderr of the run:"
    cat "$log"
    exit 1
fi
echo "passed"
