#!/usr/bin/env bash
# The Debian package made from a build, checked the way a distribution would: lintian
# (pedantic, no errors or warnings), the menu entry, the software centre's entry, the files in
# it, and the unpacked programs run by a user who is not root.
#   tests/package_check.sh BUILD_DIR
# Exit 77 (skipped) when cpack's Debian tools are not there; each other checker is skipped,
# with a word, when it is missing.
set -euo pipefail
build="$1"
if ! command -v cpack >/dev/null || ! command -v dpkg-shlibdeps >/dev/null || ! command -v dpkg-deb >/dev/null; then
  echo "package_check: cpack, dpkg-shlibdeps or dpkg-deb missing (dpkg-dev); skipped" >&2
  exit 77
fi
work="$(mktemp -d /tmp/bd-package-XXXXXX)"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
fail() { echo "package_check: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$(ls "$work"/out/barrowdeep_*.deb)"
echo "package_check: $(basename "$deb")" >&2

# What is in it, and how.
dpkg-deb -c "$deb" >"$work/contents"
for f in ./usr/games/barrowdeep ./usr/bin/barrowdeep-tool ./usr/share/barrowdeep/MapData.dat \
         ./usr/share/barrowdeep/GrDataC.dat ./usr/share/barrowdeep/SWORD.wav \
         ./usr/share/applications/org.barrowdeep.barrowdeep.desktop \
         ./usr/share/metainfo/org.barrowdeep.barrowdeep.metainfo.xml \
         ./usr/share/man/man6/barrowdeep.6.gz ./usr/share/man/man1/barrowdeep-tool.1.gz \
         ./usr/share/doc/barrowdeep/copyright ./usr/share/doc/barrowdeep/README.md.gz \
         ./usr/share/doc/barrowdeep/changelog.gz; do
  grep -q " $f\$" "$work/contents" || fail "$f is not in the package"
done
for size in 16 32 48 64 128 256; do
  grep -q " ./usr/share/icons/hicolor/${size}x${size}/apps/barrowdeep.png\$" "$work/contents" || fail "no ${size}px icon"
done
if grep -q "LevelInfo.dat" "$work/contents"; then fail "the package holds a progress file"; fi
# Documentation is compressed, but for the copyright file; no placeholder web address anywhere.
if grep ' ./usr/share/doc/barrowdeep/' "$work/contents" | grep -v '/$\|\.gz$\|/copyright$'; then fail "uncompressed documentation above"; fi
# Every file of the data folder the build made, but the player's own, is in the package.
while IFS= read -r name; do
  case "$name" in LevelInfo.dat*|resume.txt*|settings.txt*|replays/*) continue ;; esac
  grep -q " ./usr/share/barrowdeep/$name\$" "$work/contents" || fail "$name of the data folder is not in the package"
done < <(cd "$build/data/Barrowdeep" && find . -type f | sed 's|^\./||' | sort)
if grep -v '^[d-]r[w-]xr-xr-x root/root\|^-rw-r--r-- root/root' "$work/contents"; then fail "files above are not root's or not world-readable"; fi
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "no computed dependency on SDL2"

# The programs are stripped and hardened.
dpkg-deb -x "$deb" "$work/root"
for p in usr/games/barrowdeep usr/bin/barrowdeep-tool; do
  if readelf -S "$work/root/$p" | grep -q '\.debug_info\|\.symtab'; then fail "$p is not stripped"; fi
  readelf -d "$work/root/$p" | grep -q 'BIND_NOW' || fail "$p is not linked with -z now"
  readelf -l "$work/root/$p" | grep -q 'GNU_RELRO' || fail "$p has no read-only relocations"
  readelf -h "$work/root/$p" | grep -q 'DYN' || fail "$p is not position-independent"
done

[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "a Homepage field, and we have no real address"
if grep -rIl 'example\.org\|example\.com\|https\?://[^ ]*example' "$work/root/usr/share" 2>/dev/null; then
  fail "placeholder web addresses in the files above"
fi

# The checkers, each where it is installed.
if command -v lintian >/dev/null; then
  lintian --pedantic --fail-on error,warning --show-overrides "$deb" 2>&1 | grep -v '^running with root' | tee "$work/lintian" >&2 || true
  if grep -q '^[EW]:' "$work/lintian"; then fail "lintian found errors or warnings"; fi
else
  echo "package_check: lintian not installed; not checked" >&2
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/org.barrowdeep.barrowdeep.desktop" || fail "the menu entry is not valid"
else
  echo "package_check: desktop-file-validate not installed; not checked" >&2
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/org.barrowdeep.barrowdeep.metainfo.xml" >&2 ||
    fail "the metainfo file is not valid"
else
  echo "package_check: appstreamcli not installed; not checked" >&2
fi
if command -v man >/dev/null; then
  for m in man6/barrowdeep.6.gz man1/barrowdeep-tool.1.gz; do
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$work/root/usr/share/man/$m" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "$m: $warnings"
  done
fi

# Unpacked anywhere, the programs run for a user who is not root, and the tool plays level 0 from
# the packaged data.
as_user=()
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
home="$work/home"
mkdir -p "$home" && chmod 777 "$home"
run() { env -i HOME="$home" PATH=/usr/bin:/bin "${as_user[@]}" "$@"; }
run "$work/root/usr/games/barrowdeep" --version | grep -q '^barrowdeep [0-9]' || fail "barrowdeep --version"
run "$work/root/usr/bin/barrowdeep-tool" --version | grep -q '^barrowdeep-tool [0-9]' || fail "barrowdeep-tool --version"
solution="$(dirname "${BASH_SOURCE[0]}")/../data/levels/00-first-steps.solution"
if [ -f "$solution" ]; then
  cp "$solution" "$work/level0.solution" && chmod 644 "$work/level0.solution"
  run "$work/root/usr/bin/barrowdeep-tool" replay --data "$work/root/usr/share/barrowdeep" --level 0 \
    --script "$work/level0.solution" >/dev/null || fail "the packaged data does not play level 0"
fi
# A damaged copy of the data in the user's own folder (as an earlier ./play could leave) does not
# stop the packaged game: it is passed over with one line and the packaged data is used.
if command -v Xvfb >/dev/null; then
  mkdir -p "$home/.local/share/barrowdeep"
  cp -r "$work/root/usr/share/barrowdeep/"* "$home/.local/share/barrowdeep/"
  truncate -s 1000 "$home/.local/share/barrowdeep/GrDataC.dat"
  chmod -R a+rwX "$home/.local"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=":$(cat "$work/display")"
  env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" "${as_user[@]}" \
    "$work/root/usr/games/barrowdeep" --mute >"$work/game.log" 2>&1 &
  game=$!
  # Running for two seconds means it started: a start that fails ends at once.
  sleep 2
  kill -TERM "$game" 2>/dev/null || true
  rc=0
  wait "$game" || rc=$?
  kill "$xvfb" 2>/dev/null || true
  [ "$rc" = 0 ] || fail "the packaged game did not start beside a damaged copy of the data (exit $rc): $(cat "$work/game.log")"
  grep -q "passed over the game data in $home/.local/share/barrowdeep/: it is damaged" "$work/game.log" ||
    fail "the damaged copy was not said: $(cat "$work/game.log")"
else
  echo "package_check: Xvfb not installed; the start beside a damaged copy of the data is not checked" >&2
fi
echo "package_check: all checks passed" >&2
