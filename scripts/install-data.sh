#!/usr/bin/env bash
# Puts the built game data into a data folder of your choosing, ROOT/Barrowdeep/, where ROOT is
# the first argument, else $BARROWDEEP_ROOT; the game reads it when started with --root ROOT or
# with BARROWDEEP_ROOT=ROOT. Never into your per-user folder (~/.local/share/barrowdeep/): that
# one holds only your own files. A progress file (LevelInfo.dat) in ROOT is never touched.
#   scripts/install-data.sh ROOT [BUILT_DATA_FOLDER]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
root="${1:-${BARROWDEEP_ROOT:-}}"
built="${2:-$here/build/default/data/Barrowdeep}"
if [ -z "$root" ]; then
  echo "install-data: say where (scripts/install-data.sh ROOT, or set BARROWDEEP_ROOT); ./play needs no copy" >&2
  exit 2
fi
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
