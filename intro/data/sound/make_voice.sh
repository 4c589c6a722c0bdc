#!/bin/sh
# Makes voice.voc, the intro's spoken greeting, from speech synthesis.
#
# Needs espeak-ng and sox (Debian packages espeak-ng and sox). The result is
# committed, so builds never depend on the synthesizer's version: run this only
# to change the greeting.
#
# Output: a Creative Voice File 1.10 with one sound-data block of 16,786
# unsigned 8-bit samples at 1,000,000 / (256 - 147) Hz (time constant 147),
# then a terminator block.
set -eu

TEXT="Merry Christmas and a happy new year!"
SAMPLES=16786           # 1.83 seconds
TIME_CONSTANT=147       # 256 - 1,000,000 / rate
RATE=9174.311927        # 1,000,000 / 109

here=$(cd "$(dirname "$0")" && pwd)
out="$here/voice.voc"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Speech, with its leading and trailing silence cut off.
espeak-ng -v en-gb -s 195 -p 55 -w "$work/speech.wav" "$TEXT"
sox "$work/speech.wav" "$work/trimmed.wav" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse

# Telephone band for the small card, loud but not clipped, soft ends, then
# exactly SAMPLES samples: a short lead-in, the speech, silence to the end.
sox -R "$work/trimmed.wav" -r "$RATE" -c 1 "$work/shaped.wav" \
    highpass 120 lowpass 4000 norm -1 fade t 0.02 0 0.06 pad 0.04 1
sox -R "$work/shaped.wav" -t raw -e unsigned-integer -b 8 -c 1 "$work/samples.raw" trim 0 "${SAMPLES}s"

size=$(wc -c < "$work/samples.raw")
if [ "$size" -ne "$SAMPLES" ]; then
    echo "make_voice.sh: got $size samples, expected $SAMPLES (is the speech too long?)" >&2
    exit 1
fi

# Header: signature and 1Ah, data offset 1Ah, version 010Ah, check 1129h.
# Block 1: type 1, 24-bit length (samples + 2), time constant, packing 0.
length=$((SAMPLES + 2))
byte() { printf "\\$(printf '%03o' "$1")"; }
{
    printf 'Creative Voice File\032'
    byte 26; byte 0
    byte 10; byte 1
    byte 41; byte 17
    byte 1; byte $((length & 255)); byte $(((length >> 8) & 255)); byte $((length >> 16))
    byte "$TIME_CONSTANT"; byte 0
    cat "$work/samples.raw"
    byte 0
} > "$out.tmp"
mv "$out.tmp" "$out"
echo "wrote $out ($(wc -c < "$out") bytes)"
