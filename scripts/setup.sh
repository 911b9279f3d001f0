#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are not there yet:
#   scripts/setup.sh player      what building and playing the game needs (./play)
#   scripts/setup.sh [developer] that and what the tests and the cross builds need (./run-tests)
# (--player and --developer say the same.)
# Run as root (or with sudo available). Safe to run again: it only installs what is missing.
# When another package manager run holds the lock it waits, up to $BD_APT_LOCK_WAIT seconds
# (600 unless set), and then gives up saying why.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
list="${1:-developer}"
list="${list#--}"  # --player and --developer work too
case "$list" in
  player|developer) ;;
  *) echo "setup: say 'player' or 'developer', not '$list'" >&2; exit 2 ;;
esac
lock_wait="${BD_APT_LOCK_WAIT:-600}"
lock_pause="${BD_APT_LOCK_PAUSE:-5}"

# The packages of the chosen list (the player's list is part of the developer's).
wanted=()
section=""
while read -r line; do
  line="${line%%#*}"; line="${line// /}"
  [ -n "$line" ] || continue
  case "$line" in
    "[player]") section=player; continue ;;
    "[developer]") section=developer; continue ;;
  esac
  if [ "$section" = player ] || [ "$list" = developer ]; then wanted+=("$line"); fi
done < "$here/packages.txt"

missing=()
for pkg in "${wanted[@]}"; do
  # "PACKAGE?COMMAND": wanted only when no COMMAND is on the PATH (npm comes with some Node.js
  # builds, and Debian's npm package cannot be installed beside those).
  if [[ "$pkg" == *\?* ]]; then
    command -v "${pkg#*\?}" >/dev/null 2>&1 && continue
    pkg="${pkg%%\?*}"
  fi
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# apt-get, waiting while another run (an upgrade, a software centre) holds the package lock.
apt_get() {
  local start=$SECONDS out said=""
  while :; do
    if out="$(as_root env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>&1)"; then
      [ -z "$out" ] || printf '%s\n' "$out" >&2
      return 0
    fi
    if ! grep -qiE 'could not get lock|unable to acquire the dpkg frontend lock|unable to lock' <<<"$out"; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    if (( SECONDS - start >= lock_wait )); then
      echo "setup: another package manager run has held the package lock for ${lock_wait} s; giving up." >&2
      echo "setup: let it finish (or end it) and run this again; BD_APT_LOCK_WAIT=SECONDS waits longer." >&2
      return 1
    fi
    if [ -z "$said" ]; then
      echo "setup: another package manager run holds the package lock; waiting for it (at most ${lock_wait} s)" >&2
      said=1
    fi
    sleep "$lock_pause"
  done
}

# Packages for 32-bit Windows programs need the i386 architecture.
need_update=""
if printf '%s\n' "${missing[@]}" | grep -q '^wine32$' && ! dpkg --print-foreign-architectures | grep -q i386; then
  echo "setup: adding the i386 architecture to this system's package manager (dpkg --add-architecture i386):" \
       "wine needs its 32-bit half (wine32) to run 32-bit Windows programs" >&2
  as_root dpkg --add-architecture i386
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ -n "$need_update" ]; then
  echo "setup: installing ${missing[*]:-(package lists)}" >&2
  apt_get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi
