#!/usr/bin/env bash
# Makes a blind playtest's kit: what a player gets of some levels and nothing more.
#
#   scripts/playtest-kit.sh OUT NN [NN...]    (after a default build)
#
# OUT/RULES.md is the player's guide to the rules (docs/rules.md); OUT/level-NN/ holds the picture
# of the level at its start and once the banner is gone, its title and note, the level as text
# (without its needs: line and without the hidden spring, which the game does not draw), and two
# tools: ./try SCRIPT [--show] plays a script on the level (barrowdeep-tool check), ./picture
# SCRIPT OUT.png draws the frame after it. The tool and the packed data sit in OUT/bin and
# OUT/data; no solution is copied. Give the playtester the folder and docs/playtests.md's brief,
# never the solution or the design notes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
[ $# -ge 2 ] || { echo "usage: scripts/playtest-kit.sh OUT NN [NN...]" >&2; exit 2; }
out=$1; shift
tool=build/default/barrowdeep-tool
built=build/default/data/Barrowdeep
[ -x "$tool" ] && [ -f "$built/GrDataC.dat" ] || { echo "playtest-kit: build the game first" >&2; exit 1; }
rm -rf "$out"; mkdir -p "$out/bin/levels" "$out/data"
cp "$tool" "$out/bin/barrowdeep-tool"
cp "$built"/*.wav "$built/GrDataC.dat" "$out/data/"
"$tool" pack-levels --dir data/levels --out "$out/data/MapData.dat" >/dev/null
"$tool" level-text --dir data/levels --out "$out/data/LevelText.txt" >/dev/null
cp docs/rules.md "$out/RULES.md"
wait13="$(mktemp)"; trap 'rm -f "$wait13"' EXIT
echo "13." > "$wait13"
for nn in "$@"; do
  f=$(ls data/levels/"$nn"-*.txt)
  d="$out/level-$nn"; mkdir -p "$d"
  grep -v '^needs:' "$f" > "$out/bin/levels/$nn.txt"
  awk '/^top:/{top=1; print; next} /^[a-z]+:/{top=0} {if (top) gsub(/s/, "."); print}' "$out/bin/levels/$nn.txt" > "$d/level.txt"
  { grep -m1 '^title:' "$f"; grep -m1 '^note:' "$f"; } > "$d/title-and-note.txt"
  "$tool" render --data "$out/data" --level $((10#$nn)) --scale 3 --out "$d/picture-start.png" >/dev/null
  "$tool" render --data "$out/data" --level $((10#$nn)) --script "$wait13" --scale 3 --out "$d/picture-after-1.3s.png" >/dev/null
  cat > "$d/try" <<EOS
#!/usr/bin/env bash
# ./try SCRIPT [--show]   plays SCRIPT (a file) on this level; --show prints every frame.
here="\$(cd "\$(dirname "\$0")" && pwd)"
"\$here/../bin/barrowdeep-tool" check "\$here/../bin/levels/$nn.txt" "\$@" 2>&1 | awk '/^[^ ]+\$/ && !/^--/ {gsub(/s/, ".")} {print}'
EOS
  cat > "$d/picture" <<EOS
#!/usr/bin/env bash
# ./picture SCRIPT OUT.png   the picture the player sees after SCRIPT has played.
here="\$(cd "\$(dirname "\$0")" && pwd)"
exec "\$here/../bin/barrowdeep-tool" render --data "\$here/../data" --level $((10#$nn)) --script "\$1" --scale 3 --out "\$2"
EOS
  chmod +x "$d/try" "$d/picture"
done
echo "playtest-kit: $out" >&2
