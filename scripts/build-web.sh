#!/usr/bin/env bash
# Builds the game for a web browser into build/web/ (index.html and its files, served as they
# are by any static web server; scripts/serve-web.sh serves it for playing): an installable
# page (manifest.webmanifest and icons) whose service worker (sw.js, named after the build)
# keeps it for playing offline. The native host
# tools run first (build/default: the pictures, sounds, levels and menu buttons); Emscripten
# then builds the game's libraries and the browser layer, and the data files are copied beside.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root="$(pwd)"
jobs="${BD_JOBS:-$(nproc)}"
if ! command -v emcmake >/dev/null; then
  echo "build-web: Emscripten (emcmake) is not installed: run scripts/setup.sh --developer" >&2
  exit 1
fi
# Debian's Emscripten finds its JavaScript modules only through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

echo "== native host tools (build/default)" >&2
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target game-data data-stamp app-icons barrowdeep-tool >&2

echo "== WebAssembly (build/web-build)" >&2
emcmake cmake -S platform/web -B build/web-build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBD_HOST_BUILD="$root/build/default" >/dev/null
cmake --build build/web-build -j "$jobs" >&2

out=build/web
rm -rf "$out"
mkdir -p "$out"
cp platform/web/index.html platform/web/page.js platform/web/hint-worker.js build/web-build/barrowdeep.js build/web-build/barrowdeep.wasm "$out/"
# Every file of the game's data folder (the levels, their titles and notes, the pictures, the
# sounds); never a player's file that a native run may have left there.
data=()
for f in build/default/data/Barrowdeep/*; do
  name="$(basename "$f")"
  case "$name" in LevelInfo.dat*|resume.txt|settings.txt|replays) continue ;; esac
  [ -f "$f" ] && data+=("$name")
done
# The translations, in a folder of their own as in every data folder.
for f in build/default/data/Barrowdeep/locale/*.mo; do
  [ -f "$f" ] && data+=("locale/$(basename "$f")")
done
mkdir -p "$out/locale"
for f in "${data[@]}"; do cp "build/default/data/Barrowdeep/$f" "$out/$f"; done
# The list the page loads first: every file it fetches, with its size for the progress bar.
size() { stat -c %s "$out/$1"; }
{
  printf '{"wasm":{"name":"barrowdeep.wasm","size":%s},"data":[' "$(size barrowdeep.wasm)"
  sep=""
  for f in "${data[@]}"; do printf '%s{"name":"%s","size":%s}' "$sep" "$f" "$(size "$f")"; sep=","; done
  printf ']}\n'
} > "$out/files.json"
# The installable page: its manifest and icons (drawn by bd-art in the native build).
cp platform/web/manifest.webmanifest "$out/"
for size in 48 128 256; do cp "build/default/data/icons/barrowdeep-$size.png" "$out/icon-$size.png"; done
# The service worker, named after this build: a digest of every file it keeps, and their list.
files=(index.html page.js hint-worker.js barrowdeep.js barrowdeep.wasm files.json manifest.webmanifest icon-48.png icon-128.png icon-256.png "${data[@]}")
build_id="$(cd "$out" && cat "${files[@]}" | sha256sum | cut -c1-16)"
list="$(printf '"%s",' "${files[@]}")"
sed -e "s|@BUILD@|$build_id|" -e "s|@FILES@|[${list%,}]|" platform/web/sw.js > "$out/sw.js"
total=$(du -cb "$out"/* | tail -1 | cut -f1)
echo "build-web: $out/index.html and $(($(ls "$out" | wc -l) - 1)) files, $total bytes in all (budget 2000000)" >&2
