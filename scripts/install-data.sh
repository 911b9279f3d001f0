#!/usr/bin/env bash
# Puts the built game data into a data folder the game reads: ROOT/Barrowdeep/, where ROOT is the
# first argument, else $BARROWDEEP_ROOT; without either, the per-user data home
# $XDG_DATA_HOME/barrowdeep/ (~/.local/share/barrowdeep/), the first place the game looks after
# those two. A player's progress (LevelInfo.dat) is never touched.
#   scripts/install-data.sh [ROOT [BUILT_DATA_FOLDER]]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
root="${1:-${BARROWDEEP_ROOT:-}}"
built="${2:-$here/build/default/data/Barrowdeep}"
if [ ! -f "$built/MapData.dat" ] || [ ! -f "$built/GrDataC.dat" ]; then
  echo "install-data: no built game data in $built (build first: cmake --build --preset default)" >&2
  exit 1
fi
if [ -n "$root" ]; then
  dest="$root/Barrowdeep"
else
  home="${XDG_DATA_HOME:-}"
  case "$home" in /*) ;; *) home="$HOME/.local/share" ;; esac  # a relative XDG path counts as unset
  dest="$home/barrowdeep"
fi
mkdir -p -m 700 "$dest"
for f in "$built"/*; do
  name="$(basename "$f")"
  [ "$name" = LevelInfo.dat ] && continue
  [ -f "$f" ] || continue
  # Written beside and renamed over, so a running game never reads half a file.
  cp "$f" "$dest/.$name.new"
  mv -f "$dest/.$name.new" "$dest/$name"
done
echo "install-data: game data in $dest" >&2
