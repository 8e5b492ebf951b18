#!/usr/bin/env bash
# Fuzzes each target of the fuzz build (build/fuzz, `cmake --preset fuzz`) for SECONDS, one
# target at a time, one process each.
#
#   scripts/fuzz.sh SECONDS
#
# The committed seeds in fuzz/corpus/<name> are read and never written; what the fuzzer finds
# goes to build/fuzz/corpus/<name>, and a crashing input to build/fuzz/crashes/<name>/. The whole
# log of each run is in build/fuzz/logs/<name>.log. Fails on the first target that crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/fuzz.sh SECONDS}
targets=(form_stream bitmap_data form_text png monitor_places)

for name in "${targets[@]}"; do
  binary=build/fuzz/fuzz/fuzz_$name
  [ -x "$binary" ] || { echo "fuzz.sh: $binary is not built (cmake --build --preset fuzz)" >&2; exit 1; }
  found=build/fuzz/corpus/$name crashes=build/fuzz/crashes/$name log=build/fuzz/logs/$name.log
  mkdir -p "$found" "$crashes" "$(dirname "$log")"
  dict=()
  [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
  # -timeout: an input that takes longer counts as a hang; the rss limit as a runaway allocation.
  if "$binary" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$crashes/" -print_final_stats=1 "$found" "fuzz/corpus/$name" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz_$name: ${seconds} s, ${runs:-?} runs, ${cov:-cov: ?}, no crash"
  else
    echo "fuzz_$name: FAILED; the input is in $crashes/, the log in $log:" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written|.*fuzz check failed)' "$log" >&2 || tail -20 "$log" >&2
    exit 1
  fi
done
