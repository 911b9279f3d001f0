#!/usr/bin/env bash
# Draws docs/levels.png: every level as the player first sees it, with its number and title.
# Run after a build (it needs the packed pictures): scripts/level-sheet.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build/default}"
tool="$build/barrowdeep-tool"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/shots"
cp "$build/data/Barrowdeep/GrDataC.dat" "$work/data/"
"$tool" pack-levels --dir data/levels --out "$work/data/MapData.dat"
labels=()
for src in data/levels/[0-9][0-9]-*.txt; do
  n="$(basename "$src" | cut -c1-2)"
  title="$(sed -n 's/^title: *//p' "$src" | head -n 1)"
  # Frame 13: the level banner of the first twelve frames has gone.
  "$tool" render --data "$work/data" --level "$((10#$n))" --frame 13 --out "$work/shots/$n.png"
  labels+=(-label "$n  $title" "$work/shots/$n.png")
done
mkdir -p docs
# ImageMagick's default label font is not always installed; DejaVu Sans is where it is.
font=()
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -f "$dejavu" ] && font=(-font "$dejavu")
montage "${font[@]}" "${labels[@]}" -tile 6x -geometry 320x240+6+6 -pointsize 15 -background '#20201c' -fill '#e8e0c8' docs/levels.png
echo "docs/levels.png: $(ls data/levels/[0-9][0-9]-*.txt | wc -l) levels"
