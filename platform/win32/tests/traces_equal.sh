#!/usr/bin/env bash
# The Windows tool's trace of every shipped solution, run under wine, against the Linux tool's:
# byte for byte.
# usage: traces_equal.sh LINUX_TOOL WINE WINDOWS_TOOL MAPDATA LEVEL_DIR
set -euo pipefail
native=$1 wine=$2 wintool=$3 levels=$4 dir=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Windows paths of the same files (wine sees the Linux tree as drive Z:).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

one() {
    local solution=$1 n
    n=$(basename "$solution" | cut -c1-2)
    n=$((10#$n))
    "$native" trace --levels "$levels" --level "$n" --script "$solution" >"$scratch/$n.linux"
    "$wine" "$wintool" trace --levels "$(winpath "$levels")" --level "$n" --script "$(winpath "$solution")" \
        >"$scratch/$n.windows" 2>"$scratch/$n.err" || { echo "level $n: the Windows tool failed: $(cat "$scratch/$n.err")"; return 1; }
    if ! cmp -s "$scratch/$n.linux" "$scratch/$n.windows"; then
        echo "level $n: the traces differ: $(cmp "$scratch/$n.linux" "$scratch/$n.windows" 2>&1 | head -1)"
        return 1
    fi
}
export -f one winpath
export native wine wintool levels scratch

count=$(ls "$dir"/*.solution | wc -l)
[ "$count" -gt 0 ] || { echo "no solutions in $dir"; exit 1; }
ls "$dir"/*.solution | xargs -P 4 -I{} bash -c 'one "$@"' _ {}
echo "$count traces equal"
