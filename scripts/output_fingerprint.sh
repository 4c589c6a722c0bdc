#!/bin/sh
# Prints a SHA-256 of every output of a fixed set of short headless runs
# (screenshots, WAV, DRO, text dump, exit status) of the three programs on
# every machine profile and FM core; of a screenshot its decoded pixels (by
# ffmpeg), so that a change of PNG compression alone does not show. Run it with the binaries before and after
# a change that must not alter any output, and compare the two listings:
#
#   scripts/output_fingerprint.sh build/bin > after.txt
#   diff before.txt after.txt
set -eu
bin=$(cd "${1:?usage: output_fingerprint.sh BIN_DIR}" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {  # NAME PROGRAM ARGS...
    name=$1; program=$2; shift 2
    dir="$out/$name"; mkdir -p "$dir"
    status=0
    (cd "$dir" && "$bin/$program" --headless "$@" >stdout.txt 2>stderr.txt) || status=$?
    echo "$status" >"$dir/exit-status"
    for f in $(cd "$dir" && ls | sort); do
        case "$f" in
            *.png) hash=$(ffmpeg -v error -i "$dir/$f" -f rawvideo -pix_fmt rgb24 - | sha256sum) ;;
            *) hash=$(sha256sum <"$dir/$f") ;;
        esac
        echo "$name/$f $(echo "$hash" | cut -c1-16)"
    done
}

shots="--screenshot 2:a.png --screenshot 7.5:b.png --screenshot 14:c.png --screenshot 23:d.png"
for machine in 386dx40 486dx2-66 8088; do
    run "intro-$machine" intro --machine "$machine" --max-seconds 25 $shots --wav a.wav --opl-capture a.dro --text-dump t.txt
done
for core in woody mame; do
    run "intro-$core" intro --opl-core "$core" --max-seconds 25 --wav a.wav --opl-capture a.dro
done
run intro-closing intro --keys 100:esc --max-seconds 130 --screenshot 101:a.png --wav a.wav --text-dump t.txt
run intro-no-cards intro --no-adlib --no-sb --max-seconds 12 $shots --text-dump t.txt
for machine in 386dx40 486dx2-66 8088; do
    run "endpic-$machine" endpic --machine "$machine" --keys 3:space --max-seconds 10 --screenshot 1:a.png --screenshot 2.5:b.png --wav a.wav --text-dump t.txt
    run "scroller-$machine" scroller --machine "$machine" --content showcase --keys 40:space --max-seconds 60 \
        --screenshot 5:a.png --screenshot 17:b.png --screenshot 33:c.png --wav a.wav --text-dump t.txt
done
run scroller-builtin scroller --keys 6:space --max-seconds 20 --screenshot 4:a.png --wav a.wav --text-dump t.txt
