#!/usr/bin/env bash
# Measures the desktop game under a virtual X server: the time from launch to the title on
# screen, and the processor use while a level stands still, side by side with the least SDL2
# program that shows a 320 x 240 picture scaled to the same window ten times a second.
#   scripts/measure-desktop.sh [SECONDS]     (default 20 seconds of each)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build/default"
seconds="${1:-20}"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "measure: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x "$build/barrowdeep" ] && [ -x "$build/bd-minimal-window" ] || { echo "measure: build first" >&2; exit 1; }

work="$(mktemp -d)"
xpid=""
cleanup() {
  for p in "${gpid:-}" "${mpid:-}" "$xpid"; do
    [ -n "$p" ] && { kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; } || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_DATA_HOME="$work/home"  # the measured game keeps nothing in your own folder
"$here/scripts/install-data.sh" "$work/root" >/dev/null 2>&1

# Processor time (user + system) of a process in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Percent of one core used by process $1 over $seconds.
cpu() {
  local a b
  a=$(ticks "$1"); sleep "$seconds"; b=$(ticks "$1")
  awk -v d=$((b - a)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * d / hz / s }'
}
# 1 when the window's middle is not black.
shows() {
  import -window "$1" -crop 1x1+480+360 -depth 8 txt:- 2>/dev/null | grep -vq -e '#000000' -e '^#'
}

start=$(date +%s%N)
"$build/barrowdeep" --root "$work/root" --mute &
gpid=$!
win=""
until [ -n "$win" ]; do win=$(xdotool search --onlyvisible --name '^Barrowdeep$' 2>/dev/null | head -1 || true); done
until shows "$win"; do :; done
title_ms=$(( ($(date +%s%N) - start) / 1000000 ))

xdotool windowfocus --sync "$win"
xdotool keydown Right; sleep 0.15; xdotool keyup Right
xdotool keydown Return; sleep 0.15; xdotool keyup Return
sleep 2
game=$(cpu "$gpid")
xdotool keydown Escape; sleep 0.15; xdotool keyup Escape
wait "$gpid" || true
gpid=""

"$build/bd-minimal-window" 3 &
mpid=$!
sleep 2
minimal=$(cpu "$mpid")

echo "time from launch to the title on screen: ${title_ms} ms"
echo "processor use, a level standing still: game ${game}% of a core, minimal SDL2 window ${minimal}%" \
     "(ratio $(awk -v g="$game" -v m="$minimal" 'BEGIN { if (m > 0) printf "%.2f", g / m; else print "n/a" }'))"
