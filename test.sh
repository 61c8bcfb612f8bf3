#!/usr/bin/env bash
# Command two: set up, build and run the whole test suite; non-zero exit on any failure.
# The builds are the CMake presets test (build/), asan (build-asan/) and fuzz (build-fuzz/).
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
tools/setup.sh

echo "== format check"
# Every C++ file of the project as clang-format (.clang-format) writes it.
find . \( -path './build*' -o -path '*/node_modules' -o -path './.git' \) -prune -o \
     \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror

echo "== build and unit/program tests"
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== clang-tidy (.clang-tidy) over every file of the build"
run-clang-tidy -p build -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option >build/clang-tidy.log 2>&1 ||
  { grep -E 'warning:|error:' build/clang-tidy.log | sort -u | head -40; exit 1; }
echo "clang-tidy: clean"

echo "== the same under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs" --output-on-failure

echo "== fuzz targets, briefly"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzzers
# Each target starts from its committed seeds (fuzz/corpus/NAME, only read) and from what
# earlier runs found (build-fuzz/corpus-NAME); its last status line gives runs and coverage.
for fuzzer in build-fuzz/bin/fuzz_*; do
  name=${fuzzer##*/fuzz_}
  mkdir -p "build-fuzz/corpus-$name"
  "$fuzzer" -max_total_time=20 -timeout=10 -rss_limit_mb=1024 "build-fuzz/corpus-$name" \
    "fuzz/corpus/$name" 2> "build-fuzz/fuzz_$name.log" ||
    { tail -40 "build-fuzz/fuzz_$name.log"; exit 1; }
  echo "fuzz_$name: $(grep -E '^#[0-9]+.*DONE' "build-fuzz/fuzz_$name.log" | tail -1)"
done
echo "fuzz: no failure"

echo "== web build and browser test"
tools/web.sh --test-build
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)
node web/test/serve-test.mjs
node web/test/browser-test.mjs build-web/bin build/bin
