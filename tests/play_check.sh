#!/usr/bin/env bash
# ./play against stand-ins for apt-get, cmake and the game: only the package step runs as root;
# started with sudo, the build and the game run as the user who called sudo; the preset is the
# player's; the game reads the build tree's data and nothing is copied into the player's folder.
# Needs root (to play the part of sudo); skipped (77) otherwise.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "$(id -u)" != 0 ] || ! id nobody >/dev/null 2>&1 || ! command -v setpriv >/dev/null; then
  echo "play_check: needs root, the user nobody and setpriv; skipped" >&2
  exit 77
fi
work="$(mktemp -d /tmp/bd-play-XXXXXX)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "play_check: $*" >&2; cat "$work/log" >&2 2>/dev/null || true; exit 1; }
mkdir -p "$work/bin" "$work/repo/scripts" "$work/home"
cp "$here/play" "$work/repo/"
cp "$here/scripts/setup.sh" "$here/scripts/packages.txt" "$work/repo/scripts/"
touch "$work/log" && chmod 666 "$work/log"
# Nothing is installed; apt-get and cmake say who ran them and how; the "built" game says who
# runs it, on which data, with which home.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/dpkg"
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get uid=$(id -u) $*" >>"$BD_PLAY_LOG"
STUB
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
echo "cmake uid=$(id -u) $*" >>"$BD_PLAY_LOG"
if [ "$1" = --build ]; then
  mkdir -p build/player
  printf '#!/bin/sh\necho "game uid=$(id -u) root=$BARROWDEEP_ROOT home=$HOME args=$*" >>"$BD_PLAY_LOG"\n' >build/player/barrowdeep
  chmod +x build/player/barrowdeep
fi
STUB
chmod +x "$work/bin/"*
chown -R nobody "$work/repo" "$work/home"

env PATH="$work/bin:$PATH" BD_PLAY_LOG="$work/log" SUDO_USER=nobody HOME=/root \
  bash "$work/repo/play" --mute >"$work/out" 2>&1 || fail "./play failed: $(cat "$work/out")"
uid="$(id -u nobody)"
grep -q '^apt-get uid=0 install .*libsdl2-dev' "$work/log" || fail "the packages were not installed as root"
if grep -q 'googletest\|libgtest\|benchmark\|wine\|mingw' "$work/log"; then fail "developer packages for a player"; fi
grep -q "^cmake uid=$uid --preset player" "$work/log" || fail "not configured with the player preset as the user"
grep -q "^cmake uid=$uid --build --preset player" "$work/log" || fail "not built as the user"
if grep -q '^cmake uid=0' "$work/log"; then fail "cmake ran as root"; fi
grep -q "^game uid=$uid root=$work/repo/build/player/data home=$(getent passwd nobody | cut -d: -f6) args=--mute\$" "$work/log" ||
  fail "the game did not run as the user on the build tree's data"
if find "$work" -path '*/.local/share/barrowdeep*' | grep -q .; then fail "something was put into a player's folder"; fi
echo "play_check: packages as root, build and game as the user, on the build tree's data" >&2
