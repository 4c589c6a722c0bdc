#!/usr/bin/env bash
# Runs the programs of BUILD_DIR (default build) against hostile uses: outputs
# named like the run's inputs, closed descriptors, ranges without a frame, a
# huge PNG chunk, FIFOs without a reader, signals and kills, --frames into a
# used directory, control characters in messages and the smaller cases. Each
# case prints PASS or FAIL and what it saw; the counts come last. Status 0
# when every case passed.
#
#   bash scripts/hostile_cases.sh [BUILD_DIR]
set -u
set -m  # background runs get SIGINT and SIGQUIT as a user's would, not ignored
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-build}" && pwd)"
bin="$build/bin"
tools="$build/tools"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/xdg"
passed=0
failed=0

said() { head -n 1 err.txt | head -c "${1:-90}"; }  # the first line of the run's messages

result() {  # result ITEM NAME OK DETAIL
    if [ "$3" = 1 ]; then
        passed=$((passed + 1))
        printf 'PASS  %-4s %-58s %s\n' "$1" "$2" "$4"
    else
        failed=$((failed + 1))
        printf 'FAIL  %-4s %-58s %s\n' "$1" "$2" "$4"
    fi
}

fresh() {  # a new empty directory to run in, no settings file
    rm -rf "$work/run" "$XDG_CONFIG_HOME"
    mkdir -p "$work/run" "$XDG_CONFIG_HOME/xmas-presentation"
    cd "$work/run" || exit 1
}

temporaries() { find . -maxdepth 2 -name '.*.tmp' | wc -l; }

riff_ok() {  # the RIFF size matches the file's
    python3 -c "import struct,sys; b=open(sys.argv[1],'rb').read(); sys.exit(0 if len(b)>=44 and b[:4]==b'RIFF' and struct.unpack('<I',b[4:8])[0]==len(b)-8 else 1)" "$1"
}

# Waits (at most 60 s) until the process holds an open temporary, then sends the signal.
signal_when_open() {  # signal_when_open PID SIGNAL
    for _ in $(seq 600); do
        [ "$(temporaries)" -gt 0 ] && break
        sleep 0.1
    done
    kill -"$2" "$1" 2>/dev/null
}

# --- 1: an output replacing the run's own input -------------------------------
refused() {  # refused ITEM NAME KEPT_FILE COMMAND...
    local item="$1" name="$2" kept="$3"
    shift 3
    local before status
    before="$(sha1sum < "$kept")"
    "$@" 2> err.txt
    status=$?
    local ok=0
    [ "$status" = 2 ] && [ "$(sha1sum < "$kept")" = "$before" ] && [ "$(wc -l < err.txt)" = 1 ] && ok=1
    result "$item" "$name" "$ok" "status $status: $(said 110)"
}
fresh; printf '[all]\nmax-seconds = 1\n' > cfg.ini
refused 1a "endpic --config cfg.ini --wav cfg.ini" cfg.ini "$bin/endpic" --headless --config cfg.ini --wav cfg.ini
fresh; printf '[all]\nmax-seconds = 1\n' > "$XDG_CONFIG_HOME/xmas-presentation/endpic.ini"
refused 1b "endpic --wav DEFAULT_SETTINGS_FILE" "$XDG_CONFIG_HOME/xmas-presentation/endpic.ini" \
    "$bin/endpic" --headless --wav "$XDG_CONFIG_HOME/xmas-presentation/endpic.ini"
fresh; mkdir myset; printf '[END] ' > myset/script.bin
refused 1c "scroller --content myset --trace myset/script.bin" myset/script.bin \
    "$bin/scroller" --headless --max-seconds 1 --content myset --trace myset/script.bin
fresh; printf 'bank' > standard.bnk
refused 1d "intro --wav standard.bnk" standard.bnk "$bin/intro" --headless --max-seconds 1 --wav standard.bnk

# --- 2: stderr or stdout closed ---------------------------------------------------
# Each output alone, so that it is the first file the run opens (descriptor 2
# when stderr is closed); the late screenshot makes a message at the end.
closed_stderr() {  # closed_stderr ITEM OUTPUT_OPTION FILE CHECK...
    local item="$1" option="$2" file="$3"
    shift 3
    fresh
    "$bin/endpic" --headless --max-seconds 1 --screenshot 5:s.png "$option" "$file" 2>&-
    local ok=0
    "$@" "$file" && ! grep -q screenshot "$file" && ok=1
    result "$item" "2>&-: $option $file holds no message" "$ok" ""
}
ffprobe_ok() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1" > /dev/null 2>&1; }
closed_stderr 2a --wav a.wav riff_ok
closed_stderr 2b --video v.mp4 ffprobe_ok
closed_stderr 2c --video v.mkv ffprobe_ok
closed_stderr 2d --trace a.trace test -s
closed_stderr 2e --audio a.flac ffprobe_ok
fresh
"$bin/endpic" --headless --max-seconds 1 --screenshot 5:s.png --video v.mkv >&- 2>&-
ok=0; ffprobe_ok v.mkv && ok=1
result 2f "1>&- 2>&-: --video v.mkv is readable" "$ok" ""

# --- 3: a video without a frame ------------------------------------------------
for v in v.mkv v.mp4; do
    fresh
    "$bin/endpic" --headless --from 1 --to 1.001 --video "$v" 2> err.txt
    status=$?
    ok=0; [ "$status" = 1 ] && [ ! -e "$v" ] && [ "$(temporaries)" = 0 ] && ok=1
    result 3 "--from 1 --to 1.001 --video $v" "$ok" "status $status: $(said 80)"
done
fresh
"$bin/endpic" --headless --video v.mkv 2> err.txt &
pid=$!
signal_when_open "$pid" TERM
wait "$pid"
status=$?
ok=0
if [ "$status" = 1 ] && [ ! -e v.mkv ]; then ok=1; fi
if [ "$status" = 143 ] && ffprobe -v error v.mkv > /dev/null 2>&1; then ok=1; fi
result 3 "SIGTERM at the start of a video" "$ok" "status $status, $( [ -e v.mkv ] && echo 'a readable video' || echo 'no video')"

# --- 4: a PNG chunk claiming 2 GiB ----------------------------------------------
fresh
cp "$root/fuzz/corpus/png/text_claims_2gib.png" big.png
# With 512 MB of address space at most, an allocation of 2 GiB fails.
(ulimit -v 524288; "$tools/xp_endpic" encode big.png p.bin s.bin) 2> err.txt
status=$?
ok=0; grep -q "tEXt chunk claims 2147483632 bytes" err.txt && ok=1
result 4 "141-byte PNG, tEXt of 0x7FFFFFF0 bytes" "$ok" "status $status: $(said 90)"

# --- 5: a FIFO output without a reader -----------------------------------------
fresh
mkfifo out.wav
"$bin/endpic" --headless --wav out.wav 2> err.txt &
pid=$!
sleep 1
kill -TERM "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    result 5 "FIFO without a reader, one SIGTERM" 0 "still running 10 s after the signal"
    wait "$pid"
else
    wait "$pid"
    status=$?
    ok=0; [ "$status" = 143 ] && ok=1
    result 5 "FIFO without a reader, one SIGTERM" "$ok" "status $status"
fi

# --- 6: temporaries left behind --------------------------------------------------
for sig in HUP PIPE QUIT; do
    fresh
    "$bin/endpic" --headless --wav a.wav --trace a.trace --video v.mkv 2> err.txt &
    pid=$!
    signal_when_open "$pid" "$sig"
    wait "$pid"
    status=$?
    ok=0; [ "$(temporaries)" = 0 ] && riff_ok a.wav && ok=1
    result 6 "SIG$sig: outputs finished, no temporary" "$ok" "status $status, $(temporaries) left: $(tail -n 1 err.txt | head -c 60)"
done
for sig in USR1 ALRM KILL; do
    fresh
    "$bin/endpic" --headless --wav a.wav --trace a.trace 2> /dev/null &
    pid=$!
    signal_when_open "$pid" "$sig"
    wait "$pid" 2>/dev/null
    left="$(temporaries)"
    "$bin/endpic" --headless --max-seconds 0.1 --wav next.wav 2> /dev/null
    ok=0; [ "$(temporaries)" = 0 ] && ok=1
    result 6 "SIG$sig (not caught): the next run sweeps" "$ok" "$left left by the killed run, $(temporaries) after the next"
done
fresh
"$bin/endpic" --headless --max-seconds 30 --wav /dev/stdout --trace a.trace --video v.mkv 2> err.txt | head -c 1000 > /dev/null
ok=0; [ "$(temporaries)" = 0 ] && ok=1
result 6 "--wav /dev/stdout ... | head -c 1000" "$ok" "$(temporaries) left"

# --- 7: --frames into an existing directory ---------------------------------------
fresh
mkdir frames; : > frames/000000.png
"$bin/endpic" --headless --max-seconds 0.2 --frames frames 2> err.txt
status=$?
ok=0; [ "$status" = 2 ] && [ ! -e frames/frames.tsv ] && ok=1
result 7a "--frames into a directory with an earlier PNG" "$ok" "status $status: $(said 80)"
fresh
mkdir frames; echo victim > victim.txt; ln -s ../victim.txt frames/000003.png
"$bin/endpic" --headless --max-seconds 0.2 --frames frames 2> err.txt
ok=0; [ "$(cat victim.txt)" = victim ] && ok=1
result 7b "--frames with a planted link to a victim" "$ok" "victim $( [ "$(cat victim.txt)" = victim ] && echo untouched || echo overwritten)"

# --- 8: messages echo raw input ----------------------------------------------------
fresh
head -c 100000 /dev/urandom | tr -d '\n=' > bin.ini
"$bin/endpic" --headless --config bin.ini 2> err.txt
bytes=$(wc -c < err.txt)
ok=0; [ "$bytes" -lt 600 ] && [ "$(wc -l < err.txt)" = 1 ] && ok=1
result 8a "a settings file with a binary first line" "$ok" "$bytes bytes of message"
printf '[all]\n\033]0;owned\007 = 1\n' > esc.ini
"$bin/endpic" --headless --config esc.ini 2> err.txt
ok=0; ! grep -q $'\033' err.txt && ok=1
result 8b "an ini line with ESC ] 0 ; ... BEL" "$ok" "$(said 80)"
"$bin/endpic" --headless $'--\033[2Jx' 2> err.txt
ok=0; ! grep -q $'\033' err.txt && ok=1
result 8c "an unknown option with ESC [ 2 J" "$ok" "$(said 80)"

# --- 9: the page: tested by the browser suite, not here ------------------------------

# --- 10: smaller ------------------------------------------------------------------------
fresh
mkdir shots
args=()
for i in $(seq 2000); do args+=(--screenshot "100:shots/s$i.png"); done
start=$(date +%s%N)
"$bin/endpic" --headless --max-seconds 0.01 "${args[@]}" 2> /dev/null
ms=$((($(date +%s%N) - start) / 1000000))
ok=0; [ "$ms" -lt 10000 ] && ok=1
result 10a "2,000 screenshot names checked" "$ok" "$ms ms"
"$bin/endpic" --headless --max-seconds 0.1 --config /proc/self/environ 2> err.txt
ok=0; grep -q "environ:1:" err.txt && ok=1
result 10b "--config /proc/self/environ is read" "$ok" "$(said 80)"
long="$(printf 'n%.0s' $(seq 246)).wav"
"$bin/endpic" --headless --max-seconds 0.1 --wav "$long" 2> err.txt
status=$?
ok=0; [ "$status" = 124 ] && [ -e "$long" ] && ok=1
result 10c "a 250-character output name" "$ok" "status $status"
"$bin/endpic" --headless --max-seconds 0.1 --wav --fullscreen 2> err.txt
status=$?
ok=0; [ "$status" = 2 ] && [ ! -e ./--fullscreen ] && ok=1
result 10d "--wav --fullscreen" "$ok" "status $status: $(said 80)"
if command -v xvfb-run > /dev/null; then
    for sig in INT TERM; do
        fresh
        # The program's own pid, written by the shell it replaces.
        SDL_AUDIODRIVER=dummy xvfb-run -a bash -c 'echo $$ > pid; exec "$0" "$@"' "$bin/endpic" --wav w.wav 2> err.txt &
        runner=$!
        pid=""
        for _ in $(seq 600); do
            [ -s pid ] && [ "$(temporaries)" -gt 0 ] && pid="$(cat pid)" && break
            sleep 0.1
        done
        sleep 1
        [ -n "$pid" ] && kill -"$sig" "$pid"
        wait "$runner"
        status=$?
        want=$((128 + $(kill -l "$sig")))
        ok=0; [ "$status" = "$want" ] && grep -q "stopped by SIG$sig" err.txt && ok=1
        result 10e "a window ended by SIG$sig" "$ok" "status $status: $(grep -o 'stopped by [A-Z]*' err.txt)"
    done
fi
fresh
ln -s /dev/full full.mkv
"$bin/endpic" --headless --max-seconds 1 --video full.mkv 2> err.txt
ok=0; grep -q "No space left on device" err.txt && ok=1
result 10f "a full disk under a video" "$ok" "$(said 90)"
ok=0; grep -q "RF64, the 64-bit form of WAV" "$root/README.md" && ok=1
result 10g "README: a WAV past 4 GB becomes RF64" "$ok" "documented, no warning line"

printf '\n%d passed, %d failed\n' "$passed" "$failed"
[ "$failed" = 0 ]
