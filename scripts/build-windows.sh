#!/usr/bin/env bash
# Builds the game for Windows with MinGW-w64: build/windows/barrowdeep.exe (x86_64, statically
# linked) with its data folder build/windows/Barrowdeep/ beside it, so that
# `wine build/windows/barrowdeep.exe` plays at once, the zip
# build/windows/barrowdeep-windows-x86_64.zip (the program, the data folder, a short read-me, the
# licence) and the installer build/windows/barrowdeep-windows-x86_64-setup.exe (NSIS).
# The Linux build (preset "default") is made first: it draws the pictures, makes the sounds and
# packs the levels that Windows gets.
#
#   scripts/build-windows.sh            build and pack the zip
#   scripts/build-windows.sh --test     and run the Windows build's tests under wine
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

test=0
for a in "$@"; do
    case "$a" in
        --test) test=1 ;;
        -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
        *) echo "build-windows.sh: unknown argument '$a' (see --help)" >&2; exit 2 ;;
    esac
done
for tool in x86_64-w64-mingw32-g++-posix cmake ninja zip; do
    command -v "$tool" >/dev/null || { echo "build-windows.sh: $tool is missing: run scripts/setup.sh" >&2; exit 1; }
done
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

echo "== the Linux build (the data the Windows build takes)" >&2
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"

pack() {  # pack BUILD_DIR NAME
    local build=$1 name=$2 stage
    stage="$build/package/$name"
    rm -rf "$build/package" "$build/$name.zip"
    mkdir -p "$stage/Barrowdeep"
    cp "$build/barrowdeep.exe" "$stage/"
    # The game's data, not the files of a game played from the build (progress, settings, replays).
    find "$build/Barrowdeep" -maxdepth 1 -type f \( -name '*.dat' -o -name '*.wav' -o -name '*.txt' \) \
        ! -name LevelInfo.dat ! -name settings.txt ! -name resume.txt -exec cp {} "$stage/Barrowdeep/" \;
    cp platform/win32/README-windows.txt "$stage/README.txt"
    cp LICENSE "$stage/LICENSE.txt"
    (cd "$build/package" && zip -qr -X "../$name.zip" "$name")
    echo "$build/$name.zip: $(stat -c %s "$build/$name.zip") bytes; barrowdeep.exe $(stat -c %s "$build/barrowdeep.exe") bytes" >&2
    installer "$build" "$stage" "$name"
}

# The installer (NSIS, platform/win32/installer.nsi) from the same files as the zip.
installer() {  # installer BUILD_DIR STAGE NAME
    local build=$1 stage=$2 name=$3 out
    out="$build/$name-setup.exe"
    rm -f "$out"
    if ! command -v makensis >/dev/null; then
        echo "build-windows.sh: makensis is missing (Debian's nsis: scripts/setup.sh developer): no installer" >&2
        return 0
    fi
    # The uninstaller's list of the data files it installed.
    for f in "$stage/Barrowdeep"/*; do
        printf 'Delete "$INSTDIR\\Barrowdeep\\%s"\n' "$(basename "$f")"
    done >"$stage/files.nsh"
    local version
    version="$(sed -n 's/^project(Barrowdeep VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
    makensis -V2 -NOCD "-DVERSION=$version" "-DSTAGE=$stage" "-DOUTFILE=$out" \
        "-DICON=build/default/data/icons/barrowdeep.ico" platform/win32/installer.nsi >&2
    rm -f "$stage/files.nsh"
    echo "$out: $(stat -c %s "$out") bytes" >&2
}

echo "== Windows x86_64" >&2
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
pack build/windows barrowdeep-windows-x86_64

if [ "$test" = 1 ]; then
    if ! command -v wine >/dev/null || ! command -v Xvfb >/dev/null; then
        echo "build-windows.sh: wine or Xvfb is missing: the Windows build's tests are skipped" >&2
        exit 0
    fi
    echo "== Windows tests under wine" >&2
    ctest --preset windows -j "$jobs"
fi
