#!/usr/bin/env bash
# Builds the benchmarks in Release mode and runs them all (extra arguments go to each one,
# e.g. --benchmark_filter=Scan).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
shopt -s nullglob
for bench in build-release/bin/*_bench; do
  echo "== $(basename "$bench")"
  "$bench" "$@"
done
