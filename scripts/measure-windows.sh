#!/usr/bin/env bash
# Measures the Windows game under wine and a virtual X server: the size of barrowdeep.exe and
# of the zip, the time from launch to the title on screen (median of RUNS starts, the wine
# server already running, as for a player's second start of the day), and the processor use
# of the game while a level stands still.
#   scripts/measure-windows.sh [RUNS]     (default 5; needs scripts/build-windows.sh first)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build/windows"
runs="${1:-5}"
for tool in wine wineserver Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "measure: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -f "$build/barrowdeep.exe" ] || { echo "measure: run scripts/build-windows.sh first" >&2; exit 1; }

work="$(mktemp -d)"
xpid="" gpid=""
export WINEPREFIX="$build/wineprefix-measure" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" HOME="$build/wine-home"
cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -n "$xpid" ] && { kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; } || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
wine wineboot -i >/dev/null 2>&1
cp -r "$build/Barrowdeep" "$work/Barrowdeep"
rm -f "$work/Barrowdeep/LevelInfo.dat"
root="Z:${work//\//\\}"

now() { date +%s%N; }
# Milliseconds from launch until the window shows something other than black, into $ms.
start_once() {
  local t0 w
  t0=$(now)
  wine "$build/barrowdeep.exe" --root "$root" >/dev/null 2>&1 &
  gpid=$!
  w=$(xdotool search --sync --onlyvisible --name '^Barrowdeep$' | head -1)
  until [ "$(import -window "$w" -format '%[fx:maxima.r+maxima.g+maxima.b>0]' info: 2>/dev/null)" = 1 ]; do :; done
  ms=$(( ($(now) - t0) / 1000000 ))
  xdotool windowfocus --sync "$w"
}
times=()
for _ in $(seq "$runs"); do
  start_once
  times+=("$ms")
  xdotool key Escape
  wait "$gpid" || true
  gpid=""
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")

# Processor use while level 0 stands still, muted: wine's sound device for tests plays faster
# than real time, which a player's card does not. Wine starts the program as a process of its
# own (under start.exe).
wine "$build/barrowdeep.exe" --root "$root" --mute >/dev/null 2>&1 &
gpid=$!
w=$(xdotool search --sync --onlyvisible --name '^Barrowdeep$' | head -1)
sleep 1
xdotool windowfocus --sync "$w" key Right key Return
sleep 2
pid=$(pgrep -n -f 'build.windows.barrowdeep\.exe')
# Nanoseconds on a processor, all threads of the process.
oncpu() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { print s }'; }
a=$(oncpu "$pid"); sleep 10; b=$(oncpu "$pid")
cpu=$(awk -v d=$((b - a)) 'BEGIN { printf "%.2f", 100 * d / 1e9 / 10 }')
xdotool key Escape

echo "barrowdeep.exe: $(stat -c %s "$build/barrowdeep.exe") bytes (x86_64)"
[ -f "$build/barrowdeep-windows-x86_64.zip" ] && echo "zip: $(stat -c %s "$build/barrowdeep-windows-x86_64.zip") bytes"
echo "launch to title under wine: median ${median} ms of ${runs} (${times[*]})"
echo "processor while a level stands still (muted): ${cpu}% of a core (the game's process; wine's server not counted)"
