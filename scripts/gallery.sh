#!/usr/bin/env bash
# Paints every layout of a game folder (the sample game folder that the
# build writes, build/generated/data, unless another is given) with the
# layout renderer: one picture per dialog, panel and menu layout of its HUD
# folder in build/gallery/<layout>.png, and build/gallery/index.html showing
# each picture with its layout's name, the window class that loads it and
# what the renderer said, and beside it the picture of its window that the
# run command's road painted where it opens the window (build/gallery/world,
# after bash scripts/run.sh), with the captions and texts the window's code
# sets; the world screen at entry heads it. A layout that fails to load or
# paints one flat colour is listed there with the reason.
#
#     bash scripts/gallery.sh [GAME_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/generated/data}
out=build/gallery
mkdir -p build "$out"
echo "gallery.sh: building the layout renderer (log: build/gallery.log)"
if ! KYV_BUILD_TARGET=kyvlayoutrender bash scripts/build.sh build >build/gallery.log 2>&1; then
    tail -n 40 build/gallery.log
    echo "gallery.sh: the build failed" >&2
    exit 1
fi
[ -d "$game/HUD" ] || { echo "gallery.sh: no HUD folder in $game" >&2; exit 1; }

# One line per layout: name, exit code, what the renderer printed.
report=$(mktemp)
trap 'rm -f "$report"' EXIT
rm -f "$out"/*.png
for file in "$game"/HUD/*.xml; do
    layout=$(basename "$file")
    root=$(python3 -c '
import sys, xml.etree.ElementTree as ET
try:
    print(ET.parse(sys.argv[1]).getroot().tag)
except Exception:
    print("")' "$file")
    case "$root" in
    HUDDialog | HUDPanel | ChildMenu) ;;
    *) continue ;; # style sheets, string tables, trees
    esac
    set +e
    said=$(./build/tests/support/kyvlayoutrender --game-folder "$game" "$layout" "$out/${layout%.xml}.png" 2>&1)
    code=$?
    set -e
    printf '%s\t%s\t%s\n' "$layout" "$code" "${said//$'\n'/ }" >>"$report"
done

# The index: each picture with its layout's name, its class and what the
# renderer said, beside the road's picture of its window where the run
# command's road opens it (build/gallery/world, painted by scripts/run.sh).
python3 scripts/gallery_index.py "$report" "$out" "$game"
