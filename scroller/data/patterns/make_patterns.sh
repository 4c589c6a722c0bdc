#!/bin/sh
# Draws patterns.png, the colour patterns 0-8 as the engine draws them: this
# directory's script run headless, the strip's rows cut out at twice the size.
#   make_patterns.sh BUILD_DIR      (the scroller at BUILD_DIR/bin/scroller)
set -e
here=$(dirname "$0")
shot=$(mktemp --suffix=.png)
trap 'rm -f "$shot"' EXIT
"$1/bin/scroller" --headless --content "$here" --capture-size native --screenshot "10:$shot" --max-seconds 11 2>/dev/null || true
/usr/bin/python3 - "$shot" "$here/patterns.png" <<'PY'
import sys
from PIL import Image
strip = Image.open(sys.argv[1]).convert("RGB").crop((0, 80, 320, 114))
strip.resize((640, 68), Image.NEAREST).save(sys.argv[2], optimize=True)
PY
