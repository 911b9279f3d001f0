#!/bin/bash
# Solves every level with barrowdeep-tool solve and prints one table row per level (Markdown):
# frames, keys, states, time, and whether the answer is proven shortest.
#
#   scripts/solve-report.sh [--tool PATH] [--threads N] [--seconds S] [--memory MB] [LEVELS...]
#
# LEVELS are two-digit numbers (default: all). The solutions themselves are left in a temporary
# folder, which is removed at the end; nothing in data/levels is touched.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tool="$here/build/default/barrowdeep-tool"
threads=8
seconds=60
memory=2048
levels=()
while [ $# -gt 0 ]; do
  case "$1" in
    --tool) tool=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --memory) memory=$2; shift 2 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) levels+=("$1"); shift ;;
  esac
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "| level | frames | keys | states | time (s) | proven |"
echo "|---|---|---|---|---|---|"
for source in "$here"/data/levels/[0-9][0-9]-*.txt; do
  name=$(basename "$source" .txt)
  n=${name:0:2}
  if [ ${#levels[@]} -gt 0 ] && [[ ! " ${levels[*]} " == *" $n "* ]]; then continue; fi
  status=0
  "$tool" solve "$source" --quiet --threads "$threads" --max-seconds "$seconds" --max-memory "$memory" \
    >"$scratch/out" 2>"$scratch/err" || status=$?
  if [ $status -eq 0 ]; then
    line=$(grep '^solved:' "$scratch/err" | tail -1)
    frames=$(sed -E 's/^solved: ([0-9]+) frames.*/\1/' <<<"$line")
    keys=$(sed -E 's/.* ([0-9]+) keys.*/\1/' <<<"$line")
    states=$(sed -E 's/.* ([0-9]+) states.*/\1/' <<<"$line")
    time=$(sed -E 's/.* states, ([0-9.]+) s .*/\1/' <<<"$line")
    echo "| $name | $frames | $keys | $states | $time | yes |"
  else
    line=$(head -1 "$scratch/out")
    states=$(sed -nE 's/.* after ([0-9]+) states.*/\1/p' <<<"$line")
    time=$(sed -nE 's/.* states and ([0-9.]+) s.*/\1/p' <<<"$line")
    bound=$(sed -nE 's/.*none has ([0-9]+) frames.*/\1/p' <<<"$line")
    why=$(sed -nE 's/^no solution found: ([^;]*) after.*/\1/p' <<<"$line")
    if [ -n "$bound" ]; then
      echo "| $name | > $bound | | ${states:-} | ${time:-} | no: $why, not exhaustive |"
    else
      echo "| $name | none | | | | $line |"
    fi
  fi
done
