#!/bin/bash
# Two builds of the solver side by side in one run: level by level, each build's scaling_bench
# right after the other's (so both meet the same load), one Markdown row per level and thread
# count: each build's wall and CPU time (medians of the repetitions), the states per second of
# wall time, and whether the two found the same script.
#
#   scripts/solver-compare.sh OLD_BUILD NEW_BUILD [--threads 1] [--levels 12,13,20,41,49,50] [--reps 3] [--busy N|cores]
#   (levels and thread counts as lists: 1,8 or 0-50)
#
# OLD_BUILD and NEW_BUILD are build folders holding scaling_bench (e.g. build/default, and a copy
# of main's tree built apart). With --busy, one set of busy loops runs beside both.
set -euo pipefail
old=$1/scaling_bench
new=$2/scaling_bench
shift 2
threads=1
levels=12,13,20,41,49,50
reps=3
busy=0
while [ $# -gt 0 ]; do
  case "$1" in
    --threads) threads=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --busy) busy=$2; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "solver-compare: unknown option $1" >&2; exit 2 ;;
  esac
done
loops=()
stop() { for p in "${loops[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop EXIT
if [ "$busy" = cores ]; then busy=$(nproc); fi
for _ in $(seq 1 "$busy"); do (while :; do :; done) & loops+=($!); done
echo "load: $(uptime | sed 's/.*load average: //')"
echo "| level | threads | old wall / cpu (ms) | new wall / cpu (ms) | old states/s | new states/s | new / old | same script |"
echo "|---|---|---|---|---|---|---|---|"
IFS=, read -ra parts <<<"$levels"
list=()
for p in "${parts[@]}"; do
  if [[ $p == *-* ]]; then list+=($(seq "${p%-*}" "${p#*-}")); else list+=("$p"); fi
done
for level in "${list[@]}"; do
  o=""; n=""
  for _ in $(seq 1 "$reps"); do
    o+=$("$old" --rows --reps 1 --levels "$level" --threads "$threads")$'\n'
    n+=$("$new" --rows --reps 1 --levels "$level" --threads "$threads")$'\n'
  done
  # Per thread count: the median wall and CPU of each build, its states, and its script's hash.
  paste <(sort -k2,2n -k3,3n <<<"$o" | grep .) <(sort -k2,2n -k3,3n <<<"$n" | grep .) | awk -v reps="$reps" '
    { k = $2; ow[k, ++c[k]] = $3; oc[k, c[k]] = $4; nw[k, c[k]] = $11; nc[k, c[k]] = $12; st[k] = $5; ns[k] = $13
      if ($8 != $16 || $5 != $13) differ[k] = 1; lv = $1; order[k] = 1 }
    function med(a, k,   i, n, v, t, j) { n = c[k]; for (i = 1; i <= n; ++i) v[i] = a[k, i]
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      return v[int((n + 1) / 2)] }
    END { for (k in order) { a = med(ow, k); b = med(oc, k); x = med(nw, k); y = med(nc, k)
      printf "| %s | %s | %.1f / %.1f | %.1f / %.1f | %.0f | %.0f | %.2fx | %s |\n", lv, k, a * 1e3, b * 1e3, x * 1e3, y * 1e3,
        st[k] / a, ns[k] / x, a / x, (k in differ) ? "NO" : "yes" } }'
done
echo "load: $(uptime | sed 's/.*load average: //')"
