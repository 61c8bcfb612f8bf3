#!/usr/bin/env bash
# Command two: set up, build and run the whole test suite; non-zero exit on any failure.
# The builds are the CMake presets test (build/), asan (build-asan/) and fuzz (build-fuzz/).
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
tools/setup.sh

echo "== build and unit/program tests"
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== the same under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs" --output-on-failure

echo "== fuzz targets, briefly"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_read_real fuzz_key_script fuzz_terminal_keys
for target in fuzz_read_real fuzz_key_script fuzz_terminal_keys; do
  mkdir -p "build-fuzz/corpus-$target"
  "build-fuzz/bin/$target" -max_total_time=20 -rss_limit_mb=1024 "build-fuzz/corpus-$target" \
    2> "build-fuzz/$target.log" || { tail -40 "build-fuzz/$target.log"; exit 1; }
done
echo "fuzz: no failure"

echo "== web build and browser test"
tools/web.sh --test-build
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)
node web/test/serve-test.mjs
node web/test/browser-test.mjs build-web/bin build/bin
