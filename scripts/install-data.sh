#!/usr/bin/env bash
# Puts the built game data into the data folder the game reads: ROOT/Barrowdeep/, where ROOT is
# the first argument, else $BARROWDEEP_ROOT, else $XDG_DATA_HOME, else ~/.local/share (the same
# order as the game's). A player's progress (LevelInfo.dat) is never touched.
#   scripts/install-data.sh [ROOT [BUILT_DATA_FOLDER]]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
root="${1:-${BARROWDEEP_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}}}"
built="${2:-$here/build/default/data/Barrowdeep}"
if [ ! -f "$built/MapData.dat" ] || [ ! -f "$built/GrDataC.dat" ]; then
  echo "install-data: no built game data in $built (build first: cmake --build --preset default)" >&2
  exit 1
fi
dest="$root/Barrowdeep"
mkdir -p "$dest"
for f in "$built"/*; do
  name="$(basename "$f")"
  [ "$name" = LevelInfo.dat ] && continue
  [ -f "$f" ] || continue
  # Written beside and renamed over, so a running game never reads half a file.
  cp "$f" "$dest/.$name.new"
  mv -f "$dest/.$name.new" "$dest/$name"
done
echo "install-data: game data in $dest" >&2
