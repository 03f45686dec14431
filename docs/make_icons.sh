#!/usr/bin/env bash
# Writes the program's icon, docs/icons/kalmo-48.png and docs/icons/kalmo-256.png,
# from its own screen as the headless host draws it: the magnified grid cell of
# "K" with its frame, 33 x 33 screen pixels, enlarged 7 times for 256 pixels
# and smoothly to 42 for 48, centred on a transparent square.
#   docs/make_icons.sh [KALMO [OUT_DIR]]    (defaults: build/kalmo, docs/icons)
# Needs Debian's python3-pil (/usr/bin/python3).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(realpath "${1:-$here/../build/kalmo}")
out=$(realpath -m "${2:-$here/icons}")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$bin" --headless --keys 'png screen.png')
/usr/bin/python3 - "$work/screen.png" "$out" <<'PY'
import sys
from PIL import Image

GRID_X, GRID_Y, DOT_PITCH, CELL_DOTS = 20, 150, 4, 8  # the magnified grid on the screen
CODE = ord("K")
cell_x, cell_y = (CODE & 15) * CELL_DOTS, ((CODE >> 4) - 2) * CELL_DOTS
left, top = GRID_X + cell_x * DOT_PITCH, GRID_Y + cell_y * DOT_PITCH
side = CELL_DOTS * DOT_PITCH + 1                        # the cell with both frame lines
cell = Image.open(sys.argv[1]).convert("RGBA").crop((left, top, left + side, top + side))
for size, inner, resample in ((256, side * 7, Image.NEAREST), (48, 42, Image.LANCZOS)):
    icon = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    at = (size - inner) // 2
    icon.paste(cell.resize((inner, inner), resample), (at, at))
    icon.save(f"{sys.argv[2]}/kalmo-{size}.png", optimize=True)
PY
