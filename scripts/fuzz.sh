#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target, default 30] [target ...]
#   targets: level_data content_data input_script mission (all by default)
# New inputs go to build/fuzz/corpus/<target>; the seeds in fuzz/corpus are only read. A crash is
# written to build/fuzz/crashes/<target>/ and the script exits non-zero: copy the file into
# fuzz/crashes/<target>/, where the suite replays it on every run, and fix the fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(level_data content_data input_script mission)

scripts/build.sh fuzz --target $(printf 'fuzz_%s ' "${targets[@]}")

status=0
for t in "${targets[@]}"; do
  case "$t" in
    level_data | content_data) dict=data_file ;;
    *) dict=input_script ;;
  esac
  mkdir -p "build/fuzz/corpus/$t" "build/fuzz/crashes/$t"
  echo "fuzz: $t for ${seconds}s"
  if ! "build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      -dict="fuzz/dicts/$dict.dict" -artifact_prefix="build/fuzz/crashes/$t/" \
      "build/fuzz/corpus/$t" "fuzz/corpus/$t" >"build/fuzz/$t.log" 2>&1; then
    echo "fuzz: $t FOUND A FAULT; see build/fuzz/$t.log and build/fuzz/crashes/$t/" >&2
    tail -n 40 "build/fuzz/$t.log" >&2
    status=1
  else
    grep -E "^Done|stat::number_of_executed_units" "build/fuzz/$t.log" | tail -n 1
  fi
done
exit $status
