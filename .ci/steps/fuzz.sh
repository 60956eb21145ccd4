#!/usr/bin/env bash
# The fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers), 60 s each, all at once.
# Each target runs its seed corpus and then CALLSTATS_FUZZ_SECONDS (60) seconds of fresh inputs,
# all at once; new inputs go to a scratch folder so the committed corpora stay as they are. A
# crash, a leak, a sanitizer report or a broken invariant gives a non-zero status and the input
# under build-fuzz/out/.
source "$(dirname "$0")/../lib.sh"
ci_needs build-essential cmake clang libclang-rt-dev

fuzz_seconds=${CALLSTATS_FUZZ_SECONDS:-60}
cmake --preset fuzz
cmake --build --preset fuzz -j"$jobs"
rm -rf build-fuzz/out
pids=()
targets=()
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  out=build-fuzz/out/$target
  mkdir -p "$out/new"
  build-fuzz/bin/"$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    -artifact_prefix="$out/" "$out/new" "$corpus" >"$out/log" 2>&1 &
  pids+=($!)
  targets+=("$target")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${targets[$i]}: $(grep -m1 'stat::number_of_executed_units' "build-fuzz/out/${targets[$i]}/log")"
  else
    echo "${targets[$i]}: FAILED, see build-fuzz/out/${targets[$i]}/log"
    tail -n 30 "build-fuzz/out/${targets[$i]}/log"
    failed=1
  fi
done
test "$failed" = 0
