#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/*_fuzz.cpp, clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them, all at once, each for SECONDS (20 unless given):
#
#   scripts/fuzz.sh                  # every target, 20 s each, side by side
#   scripts/fuzz.sh 3600 wav script  # two targets for an hour each
#
# Each target starts from its seeds in tests/fuzz/corpus/<name>/ (and, where the default build
# has made them, our built data files) and keeps what it finds in build/fuzz/work/<name>/. A
# crash leaves its input in build/fuzz/crashes/<name>/ and makes the script fail; once the fault
# is mended, copy that input into tests/fuzz/corpus/<name>/ so every later run tries it again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds="${1:-20}"
shift || true
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (scripts/setup.sh installs the developer packages)" >&2
  exit 1
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build/fuzz/fuzz/*_fuzz; do targets+=("$(basename "$f" _fuzz)"); done
fi

built=build/default/data/Barrowdeep
pids=()
for name in "${targets[@]}"; do
  work="build/fuzz/work/$name" crashes="build/fuzz/crashes/$name"
  mkdir -p "$work" "$crashes"
  [ -d "tests/fuzz/corpus/$name" ] && cp -n tests/fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
  case "$name" in
    graphics_file) [ -f "$built/GrDataC.dat" ] && cp -n "$built/GrDataC.dat" "$work/built-GrDataC.dat" || true ;;
    level_file) [ -f "$built/MapData.dat" ] && cp -n "$built/MapData.dat" "$work/built-MapData.dat" || true ;;
    data_stamp) [ -f "$built/DataStamp.txt" ] && cp -n "$built/DataStamp.txt" "$work/built-DataStamp.txt" || true ;;
  esac
  # Inputs up to 256 KiB: the largest file a reader takes (the graphics file) fits.
  "build/fuzz/fuzz/${name}_fuzz" "$work" -max_total_time="$seconds" -max_len=262144 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$crashes/" -print_final_stats=1 >"build/fuzz/$name.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!pids[@]}"; do
  name="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$name.log" | grep -o '[0-9]*$' || echo '?')"
    echo "fuzz: $name: $runs runs, no fault" >&2
  else
    echo "fuzz: $name FOUND A FAULT: see build/fuzz/$name.log and build/fuzz/crashes/$name/" >&2
    tail -n 30 "build/fuzz/$name.log" >&2
    status=1
  fi
done
exit $status
