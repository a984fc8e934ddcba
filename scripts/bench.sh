#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them: all, or those whose names are given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORA_BUILD_BENCH=ON -DBUILD_TESTING=OFF
cmake --build build-bench -j "$(nproc)"
if [ $# -eq 0 ]; then
  set -- $(cd build-bench/bench && ls *_bench)
fi
for name in "$@"; do
  echo "== $name"
  "build-bench/bench/$name"
done
