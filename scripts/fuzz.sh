#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 19, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs them.
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS] [--check]
#
# SECONDS bounds each target's run (60 by default); ZORA_FUZZ_RUNS, when set, ends a target
# sooner after that many executions.
# Each target starts from its seeds in fuzz/corpus/<target>/ and from what earlier runs found in
# build-fuzz/corpus/<target>/, where new inputs go. A crash, a leak, a timeout or a broken
# invariant stops the target: its input is saved in build-fuzz/findings/<target>/ and the script
# fails. --check runs over the seeds alone and keeps nothing, as the test suite does, so a
# regression in a seed input fails it. Every run's output is in build-fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

target=all seconds=60 check=0
positional=()
for argument in "$@"; do
  case "$argument" in
    --check) check=1 ;;
    *) positional+=("$argument") ;;
  esac
done
[ ${#positional[@]} -ge 1 ] && target=${positional[0]}
[ ${#positional[@]} -ge 2 ] && seconds=${positional[1]}

tree=${ZORA_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
  -DZORA_FUZZ=ON -DZORA_BUILD_GTK=OFF -DBUILD_TESTING=OFF -DZORA_WARNINGS_AS_ERRORS=OFF >/dev/null

if [ "$target" = all ]; then
  targets=()
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
else
  targets=("${target%_fuzz}_fuzz")
  [ -f "fuzz/${targets[0]}.cpp" ] || { echo "no fuzz target ${targets[0]}" >&2; exit 2; }
fi
cmake --build "$tree" -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$tree/logs"
failed=()
for name in "${targets[@]}"; do
  seeds="fuzz/corpus/$name"
  findings="$tree/findings/$name"
  mkdir -p "$findings"
  if [ "$check" = 1 ]; then
    # A scratch folder takes the new inputs, so the seeds stay as they are.
    corpus=$(mktemp -d)
  else
    corpus="$tree/corpus/$name"
    mkdir -p "$corpus"
  fi
  log="$tree/logs/$name.log"
  status=0
  "$tree/fuzz/$name" -max_total_time="$seconds" -runs="${ZORA_FUZZ_RUNS:--1}" -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
  [ "$check" = 1 ] && rm -rf "$corpus"
  # The last line with figures: executions, coverage and features.
  summary=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
  if [ "$status" -eq 0 ]; then
    echo "$name: ok, ${runs:-?} runs; $summary"
  else
    echo "$name: FAILED (exit $status), see $log and $findings/"
    grep -E 'ERROR|invariant failed|SUMMARY' "$log" | head -n 5 | sed 's/^/  /'
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
