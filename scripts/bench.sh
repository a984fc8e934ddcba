#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them: all, or those whose names are given.
# ZORA_BENCH_BUILD_DIR names the build tree (build-bench by default). The benchmarks of the real
# web view (webview_*) need a display: without one they run in a virtual one, with a session bus
# of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZORA_BENCH_BUILD_DIR:-build-bench}
scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORA_BUILD_BENCH=ON -DBUILD_TESTING=OFF
cmake --build "$build" -j "$(nproc)"
if [ $# -eq 0 ]; then
  set -- $(cd "$build/bench" && ls *_bench)
fi
for name in "$@"; do
  echo "== $name"
  if [[ $name == webview_* && -z ${DISPLAY:-} ]]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$build/bench/$name"
  else
    "$build/bench/$name"
  fi
done
