#!/usr/bin/env bash
# What a viewer sees in the window is the headless run's picture: at a still
# moment (the headless screenshots at T - 1, T and T + 10 s are the same) an X
# dump of the screen where the program's window (--scale 4: 1280 x 960) is
# equals the headless --screenshot at T, at the frame's own size, scaled by
# area as the window does (compare_picture.py), pixel for pixel.
#
#   bash tests/realtime/window_picture.sh PROGRAM T [PROGRAM OPTIONS...]
#
# Exit status 77 (a skip) without Xvfb, xdotool, xwd or python3 with PIL.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -ge 2 ] || { sed -n '2,9p' "$0"; exit 2; }
program="$(realpath "$1")" at="$2"
shift 2
# shellcheck source=tests/realtime/requirements.sh
. "$here/requirements.sh"
require_tools Xvfb xdotool xwd
python_with PIL

# shellcheck source=tests/realtime/private_display.sh
. "$here/private_display.sh"
work="$(mktemp -d)"
trap 'stop_display; rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME="$work" XDG_CONFIG_HOME="$work/config"

"$program" --headless --max-seconds $((at + 11)) --capture-size native "$@" \
    --screenshot $((at - 1)):before.png --screenshot "$at":at.png --screenshot $((at + 10)):after.png 2>headless-stderr.txt
[ -s at.png ] || { echo "FAIL: the headless run wrote no screenshot"; cat headless-stderr.txt; exit 1; }
if ! cmp -s before.png at.png || ! cmp -s at.png after.png; then
    echo "FAIL: the picture is not still from $((at - 1)) s to $((at + 10)) s"
    exit 1
fi
start_display 1920x1080 || { echo "FAIL: Xvfb did not start"; exit 1; }
SDL_AUDIODRIVER=dummy "$program" --scale 4 --max-seconds $((at + 60)) "$@" 2>window-stderr.txt &
pid=$!
window="$(timeout 30 xdotool search --sync --name "^$(basename "$program") ")" || { echo "FAIL: no window"; kill "$pid"; exit 1; }
window="${window%%$'\n'*}"
# Virtual time runs with the wall clock in the window: T s after the window
# appeared is past T. A host that fell behind gets two more looks, 2 s apart.
sleep "$at"
eval "$(xdotool getwindowgeometry --shell "$window")"
status=1
for look in 1 2 3; do
    [ "$look" -gt 1 ] && sleep 2
    # The screen as a viewer sees it, not the window's own buffer.
    xwd -silent -root >screen.xwd || { echo "FAIL: xwd could not dump the screen"; break; }
    "$python" "$here/compare_picture.py" screen.xwd "$X" "$Y" "$WIDTH" "$HEIGHT" at.png && { status=0; break; }
done
kill "$pid"
wait "$pid" 2>/dev/null
exit "$status"
