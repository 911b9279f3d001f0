#!/usr/bin/env bash
# scripts/setup.sh against a stand-in apt-get that finds the package lock held: it waits and
# says so once, gives up with a clear word after its time limit, passes other failures on at
# once, and installs only the player's list for `player`.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d /tmp/bd-setup-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# Nothing is installed; the i386 architecture is there.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho i386\n' >"$work/bin/dpkg"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
# apt-get: "locked" for the first $LOCKED calls, then $THEN (ok or broken); logs its arguments.
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/bash
n=$(( $(cat "$WORK/calls" 2>/dev/null || echo 0) + 1 )); echo $n >"$WORK/calls"
echo "$*" >>"$WORK/args"
if [ "$n" -le "$LOCKED" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2; exit 100
fi
[ "$THEN" = ok ] || { echo "E: Unable to locate package no-such-package" >&2; exit 100; }
STUB
chmod +x "$work/bin/"*
fail() { echo "setup_lock_check: $*" >&2; exit 1; }
run() {  # LOCKED THEN LIST -> exit code; output in $work/out
  rm -f "$work/calls" "$work/args"
  local rc=0
  env PATH="$work/bin:$PATH" WORK="$work" LOCKED="$1" THEN="$2" BD_APT_LOCK_WAIT=2 BD_APT_LOCK_PAUSE=0.2 \
    bash "$here/scripts/setup.sh" "$3" >"$work/out" 2>&1 || rc=$?
  return $rc
}

# Held for a while: waits, says so once, then installs.
run 3 ok developer || fail "did not go on after the lock was free: $(cat "$work/out")"
[ "$(grep -c 'holds the package lock; waiting' "$work/out")" = 1 ] || fail "waiting not said once: $(cat "$work/out")"
grep -q '^install .* wine32' "$work/args" || fail "the developer list was not installed"

# Held for good: gives up after the limit, saying why.
if run 1000 ok developer; then fail "went on although the lock was never free"; fi
grep -q 'giving up' "$work/out" || fail "no word on giving up: $(cat "$work/out")"
grep -q 'BD_APT_LOCK_WAIT' "$work/out" || fail "no word on waiting longer"

# Another failure is passed on at once, with apt's own message.
if run 0 broken developer; then fail "a failed install counted as success"; fi
grep -q 'Unable to locate package' "$work/out" || fail "apt's message was lost"
[ "$(cat "$work/calls")" = 1 ] || fail "a failure that is not the lock was tried again"

# The player's list only.
run 0 ok player || fail "player: $(cat "$work/out")"
grep -q '^install .*libsdl2-dev' "$work/args" || fail "the player list lacks SDL2"
if grep -q 'wine\|mingw\|lintian\|chromium\|gtest\|gmock\|googletest\|benchmark\|nsis' "$work/args"; then fail "the player list holds developer packages"; fi
echo "setup_lock_check: all checks passed" >&2
