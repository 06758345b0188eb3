#!/usr/bin/env bash
# Headless speed of this build beside another one (an older checkout, built), measured in the same
# run with the same commands on the same cores:
#  - the busiest campaign level's frame (bench_playscene BM_BusiestLevelFrame: /0 while the herd
#    patrols, /1 after the first shot, when it flees and chargers charge);
#  - the bot's whole campaign through the menus on a fresh store (`hunter campaign --bot`), wall
#    time of the command;
#  - level 29 played by the bot (`hunter play --level 29 --bot --frame-stats`): median, 99th
#    percentile and slowest update, where the build has that report.
# Each figure is the median of the runs; the two builds take turns within each run so that a
# change in the machine's load falls on both. The campaign tables of the two builds are compared
# too: the same game plays the same way, so any difference is printed.
#
#   bench/headless.sh --base DIR [--build DIR] [--runs N] [--cores LIST]
#     --base DIR   the other checkout (its build/default is used) or its build folder
#     --build DIR  this build (default: build/default beside this script)
#     --cores LIST the cores to run on (default 2,3)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
runs=3 cores=2,3 base="" build="$root/build/default"
usage() { echo "usage: $0 --base DIR [--build DIR] [--runs N] [--cores LIST]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --base) base="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "$base" ] || usage
[ -x "$base/build/default/hunter" ] && base="$base/build/default"
for b in "$base" "$build"; do
  for tool in hunter bench_playscene; do
    [ -x "$b/$tool" ] || { echo "no $b/$tool: build it first (cmake --build ... --target $tool)" >&2; exit 1; }
  done
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
now() { date +%s.%N; }

# One run of every measurement for the build in $1, named $2; figures go to $work/$2.*.
measure() {
  local dir="$1" name="$2" t0 t1 line
  taskset -c "$cores" "$dir/bench_playscene" --benchmark_filter='BM_BusiestLevelFrame' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_BusiestLevelFrame\/0"?,/ { print $4 >> "'"$work/$name.patrol"'" }
             /BM_BusiestLevelFrame\/1"?,/ { print $4 >> "'"$work/$name.fired"'" }'
  t0="$(now)"
  taskset -c "$cores" "$dir/hunter" campaign --bot > "$work/$name.table" 2>/dev/null || true
  t1="$(now)"
  echo "$t0 $t1" | awk '{ print $2 - $1 }' >> "$work/$name.campaign"
  line="$(taskset -c "$cores" "$dir/hunter" play --level 29 --bot --headless --frame-stats --data-dir "$work/data-$name" 2>/dev/null |
    grep 'update time median' || true)"
  rm -rf "$work/data-$name"
  if [ -n "$line" ]; then
    echo "$line" | sed -E 's/.*median ([0-9.]+) us, 99th percentile ([0-9.]+) us, slowest ([0-9.]+) us.*/\1 \2 \3/' >> "$work/$name.play"
  fi
}

echo "headless, cores $cores, median of $runs runs (load before: $(cut -d' ' -f1-3 /proc/loadavg))"
for _ in $(seq "$runs"); do
  measure "$base" base
  measure "$build" this
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

column() { [ -f "$1" ] && awk -v c="$2" '{ print $c }' "$1" | median || echo n/a; }
printf '%-6s %14s %14s %12s %18s %18s %18s\n' build "patrol frame" "fired frame" campaign "lvl29 median" "lvl29 p99" "lvl29 slowest"
for name in base this; do
  printf '%-6s %11s us %11s us %10s s %15s us %15s us %15s us\n' "$name" \
    "$(column "$work/$name.patrol" 1 | xargs printf '%.1f')" "$(column "$work/$name.fired" 1 | xargs printf '%.1f')" \
    "$(column "$work/$name.campaign" 1 | xargs printf '%.2f')" \
    "$(column "$work/$name.play" 1)" "$(column "$work/$name.play" 2)" "$(column "$work/$name.play" 3)"
done
if diff <(grep -v '^wall time' "$work/base.table") <(grep -v '^wall time' "$work/this.table") > "$work/table.diff"; then
  echo "campaign tables: the same"
else
  echo "campaign tables differ (base <, this >):"
  cat "$work/table.diff"
fi
