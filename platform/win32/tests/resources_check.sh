#!/usr/bin/env bash
# barrowdeep.exe carries its icon at every size and its version: the resources read back from
# the program with windres itself.
#   resources_check.sh WINDRES barrowdeep.exe VERSION
set -euo pipefail
windres="$1" exe="$2" version="$3"
rc="$("$windres" -i "$exe" -O rc)"
fail() { echo "resources_check: $*" >&2; exit 1; }
[ "$(grep -c 'RT_ICON \*/' <<<"$rc")" = 6 ] || fail "not six icon sizes"
grep -q '^1 14 /\* RT_GROUP_ICON \*/' <<<"$rc" || fail "no icon 1 (the one the window class loads)"
grep -q "VALUE \"FileVersion\", \"$version\"" <<<"$rc" || fail "no file version $version"
grep -q 'VALUE "ProductName", "Barrowdeep"' <<<"$rc" || fail "no product name"
grep -q 'RT_MANIFEST' <<<"$rc" || fail "no manifest"
echo "resources_check: icon at 6 sizes, version $version, manifest" >&2
