#!/usr/bin/env bash
# Command two: set up, build and run the whole test suite; non-zero exit on any failure.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
tools/setup.sh

echo "== build and unit/program tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPC_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== the same under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPC_SANITIZE=ON -DPC_BUILD_BENCH=OFF \
      -DPC_WINDOW=OFF -DPC_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs" --output-on-failure

echo "== fuzz targets, briefly"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DPC_BUILD_FUZZ=ON \
      -DPC_BUILD_TESTS=OFF -DPC_BUILD_BENCH=OFF -DPC_WINDOW=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_read_real fuzz_key_script fuzz_terminal_keys
for target in fuzz_read_real fuzz_key_script fuzz_terminal_keys; do
  mkdir -p "build-fuzz/corpus-$target"
  "build-fuzz/bin/$target" -max_total_time=20 -rss_limit_mb=1024 "build-fuzz/corpus-$target" \
    2> "build-fuzz/$target.log" || { tail -40 "build-fuzz/$target.log"; exit 1; }
done
echo "fuzz: no failure"

echo "== web build and browser test"
tools/web.sh --build-only
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)
node web/test/serve-test.mjs
node web/test/browser-test.mjs build-web/bin build/bin
