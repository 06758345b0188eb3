#!/usr/bin/env bash
# Frame time of the busiest level in a window: level 29 played by a fixed input script
# (bench/level29.script, no bot), at 1280 x 720 without vsync or frame limit, so each frame costs
# what it costs. Prints median, 95th and 99th percentile frame time, peak memory and the render
# scale dynamic resolution settled on, for the whole machine and for two cores
# (LP_NUM_THREADS=2 taskset -c 0,1), with dynamic resolution on and off; each figure is the
# median of the runs. Runs under Xvfb when there is no display.
#
#   bench/frame_time.sh [--runs N] [--frames N] [--quality 0|1|2] [--build DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
# shellcheck source=lib.sh
. "$here/lib.sh"
runs=3 frames=1500 quality=1 build="$root/build/default"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    --quality) quality="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--frames N] [--quality 0|1|2] [--build DIR]" >&2; exit 2 ;;
  esac
done
use_hunter "$build"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
use_display
# One run: prints "median p95 p99 memory scale".
run() {
  local line
  line="$("$@" "${display[@]}" "$hunter" play --level 29 --window --script "$here/level29.script" \
      --frames "$frames" --no-vsync --frame-stats --quality "$quality" $extra --data-dir "$data" 2>/dev/null |
    grep 'frame time median')"
  echo "$line" | sed -E 's/.*median ([0-9.]+) ms, 95th percentile ([0-9.]+) ms, 99th percentile ([0-9.]+) ms; render scale ([0-9.]+); peak memory ([0-9.]+) MiB.*/\1 \2 \3 \5 \4/'
}


echo "level 29, scripted, 1280x720, quality $quality, $frames frames, median of $runs runs (load: $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-14s %-9s %8s %8s %8s %9s %6s\n' machine dynamic "median" "p95" "p99" "peak MiB" scale
for machine in whole two-cores; do
  for dyn in on off; do
    extra=""
    [ "$dyn" = off ] && extra="--no-dynamic-resolution"
    results=()
    for _ in $(seq "$runs"); do
      if [ "$machine" = whole ]; then
        results+=("$(run env)")
      else
        results+=("$(run env LP_NUM_THREADS=2 taskset -c 0,1)")
      fi
    done
    cols=()
    for c in 1 2 3 4 5; do cols+=("$(printf '%s\n' "${results[@]}" | awk -v c="$c" '{ print $c }' | median)"); done
    printf '%-14s %-9s %6.2f ms %5.2f ms %5.2f ms %9.1f %6.2f\n' "$machine" "$dyn" "${cols[@]}"
  done
done
