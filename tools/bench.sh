#!/usr/bin/env bash
# Builds the benchmarks in Release mode and runs them all (extra arguments go to each one,
# e.g. --benchmark_filter=Scan).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DPC_BUILD_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
shopt -s nullglob
for bench in build-release/bin/*_bench; do
  echo "== $(basename "$bench")"
  "$bench" "$@"
done
