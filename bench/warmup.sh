#!/usr/bin/env bash
# The first frames of a mission in a window, as a player reaches it: from the main menu through
# the level selection and the loading panel into level 1 (bench/warmup.script, no bot), at
# 1280 x 720 without vsync or frame limit, so that each frame costs what it costs. For the
# loading panel (its frames, the time it showed, its worst frame: the one that builds the
# mission) and for the mission's first 120 frames (worst frame and which it was, median), for the
# whole machine and for two cores (LP_NUM_THREADS=2 taskset -c 4,5); each figure is the median
# of the runs. With --frames-out DIR every run's frame log stays in DIR (one line per frame).
# Runs under Xvfb when there is no display.
#
#   bench/warmup.sh [--runs N] [--quality 0|1|2] [--build DIR] [--frames-out DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
# shellcheck source=lib.sh
. "$here/lib.sh"
runs=3 quality=1 build="$root/build/default" keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --quality) quality="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --frames-out) keep="$2"; mkdir -p "$keep"; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--quality 0|1|2] [--build DIR] [--frames-out DIR]" >&2; exit 2 ;;
  esac
done
use_hunter "$build"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
use_display

# One run on a fresh store; prints "loadingFrames loadingMs loadingWorst worst worstFrame median"
# from its frame log (work times: stepping, drawing and the swap).
run() {
  local name="$1"; shift
  local log="$work/$name.log"
  rm -rf "$work/data"
  "$@" "${display[@]}" "$hunter" --start-scene mainMenu --script "$here/warmup.script" --frames 260 --no-vsync \
      --quality "$quality" --frame-log "$log" --data-dir "$work/data" >/dev/null 2>&1
  [ -n "$keep" ] && cp "$log" "$keep/$name.log"
  local mission
  mission="$(awk '!/^#/ && $4 == "DemoScene" && n < 120 { n++; print $3 }' "$log")"
  [ -z "$mission" ] && { echo none; return; }
  awk '!/^#/ && $5 == 1 { n++; ms += $2; if ($3 > worst) worst = $3 } END { printf "%d %.1f %.1f ", n, ms, worst }' "$log"
  echo "$mission" | awk '$1 > worst { worst = $1; at = NR } END { printf "%.1f %d ", worst, at }'
  echo "$mission" | median
}

echo "main menu -> level 1, 1280x720, quality $quality, median of $runs runs (load: $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-11s | %-36s | %-40s\n' "" "loading panel" "mission, first 120 frames"
printf '%-11s | %6s %10s %16s | %14s %12s %10s\n' machine frames "shown" "worst (build)" worst "worst frame" median
for machine in whole two-cores; do
  results=()
  for i in $(seq "$runs"); do
    if [ "$machine" = whole ]; then
      r="$(run "$machine-$i" env)"
    else
      r="$(run "$machine-$i" env LP_NUM_THREADS=2 taskset -c 4,5)"
    fi
    [ "$r" = none ] && { echo "run $machine $i never reached the mission (see --frames-out)" >&2; exit 1; }
    results+=("$r")
  done
  cols=()
  for c in 1 2 3 4 5 6; do cols+=("$(printf '%s\n' "${results[@]}" | awk -v c="$c" '{ print $c }' | median)"); done
  printf '%-11s | %6d %7.0f ms %13.1f ms | %11.1f ms %12d %7.1f ms\n' "$machine" "${cols[@]}"
done
