#!/usr/bin/env bash
# Builds the fuzz targets (clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# in build/fuzz) and fuzzes each for as long as asked, as many at a time as there are cores.
# Usage: scripts/fuzz.sh [--merge] [seconds-per-target] [target ...]
#   seconds-per-target defaults to 60; no target means every target under fuzz/corpus/.
#   Inputs found along the way collect in build/fuzz/corpus/<target>, apart from the checked-in
#   seeds in fuzz/corpus/<target>; with --merge, those that reach new code are added to the
#   checked-in corpus. A finding is kept in build/fuzz/findings/<target>/ and makes the script
#   fail. Each target's log is build/fuzz/logs/<target>.log.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

merge=0
if [ "${1:-}" = "--merge" ]; then
  merge=1
  shift
fi
seconds="${1:-60}"
if [ $# -gt 0 ]; then
  shift
fi
case "$seconds" in
  '' | *[!0-9]*) echo "seconds-per-target must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in fuzz/corpus/*/; do
    targets+=("$(basename "$corpus")")
  done
fi
for target in "${targets[@]}"; do
  if [ ! -d "fuzz/corpus/$target" ]; then
    echo "Unknown fuzz target: $target (targets: $(ls fuzz/corpus | tr '\n' ' '))" >&2
    exit 2
  fi
done

scripts/install-deps.sh
cmake -S . -B build/fuzz -G Ninja -C fuzz/BuildSettings.cmake >/dev/null
cmake --build build/fuzz

build=build/fuzz
mkdir -p "$build/logs"
run_target() {
  local target="$1"
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  # The first folder receives new inputs; the checked-in seeds are only read.
  local status=0
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "fuzz/corpus/$target" \
    >"$build/logs/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/logs/$target.status"
}

jobs="$(nproc)"
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n
  done
  echo "Fuzzing $target for ${seconds}s" >&2
  run_target "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  if [ "$(cat "$build/logs/$target.status")" = 0 ]; then
    result="no finding"
  else
    result="FINDING (see $build/logs/$target.log and $build/findings/$target/)"
    failed=1
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$target.log" | tail -n 1)"
  printf '%-30s %12s runs  %s\n' "$target" "${runs:-?}" "$result"
done

if [ "$merge" -eq 1 ]; then
  for target in "${targets[@]}"; do
    "$build/fuzz/$target" -merge=1 "fuzz/corpus/$target" "$build/corpus/$target" \
      >>"$build/logs/$target.log" 2>&1
  done
  echo "Merged new inputs into fuzz/corpus/" >&2
fi
exit "$failed"
