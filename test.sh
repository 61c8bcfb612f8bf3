#!/usr/bin/env bash
# Command two: set up, build and run the whole test suite; non-zero exit on any failure.
# The builds are the CMake presets test (build/), asan (build-asan/), fuzz (build-fuzz/) and
# web (build-web/, the pictures of its program list from build/).
#
# Every stage writes its output to build-logs/STAGE.log and prints one line when it ends: its
# name, "ok" or "FAILED", its time. The failures' logs follow at the end (without the lines of
# passing tests and of build progress), then the closing line "stages: N passed, N failed".
#
# The stages run side by side where they can: the builds one after another at a lower priority
# (nice), each build's tests as soon as it is done, at normal priority, and clang-tidy at the
# lowest beside them. So the tests, which wait on windows, terminals and the browser much of
# their time, leave the processors to the builds.
set -uo pipefail
cd "$(dirname "$0")" || exit 2
jobs=$(nproc)
logs=build-logs
rm -rf "$logs"
mkdir -p "$logs"
started=$(date +%s)

# stage NAME COMMAND...: runs COMMAND with its output in build-logs/NAME.log and records the
# outcome in build-logs/NAME.result ("ok SECONDS DETAIL" or "FAILED SECONDS"). DETAIL is the
# last line COMMAND writes to file descriptor 3, if any.
stage() {
  local name=$1 start status detail
  shift
  start=$(date +%s)
  "$@" >"$logs/$name.log" 2>&1 3>"$logs/$name.detail"
  status=$?
  local seconds=$(($(date +%s) - start))
  detail=$(tail -n 1 "$logs/$name.detail")
  if [ "$status" = 0 ]; then
    echo "ok $seconds $detail" >"$logs/$name.result"
    printf '%-14s ok     %4d s  %s\n' "$name" "$seconds" "$detail"
  else
    echo "FAILED $seconds" >"$logs/$name.result"
    printf '%-14s FAILED %4d s  (log at the end)\n' "$name" "$seconds"
  fi
  return "$status"
}
# not_run NAME WHY: records a stage that could not run.
not_run() {
  echo "$2" >"$logs/$1.log"
  echo "FAILED 0" >"$logs/$1.result"
  printf '%-14s FAILED    0 s  %s\n' "$1" "$2"
}

# ---- What the stages do.

format_check() {
  # Every C++ file of the project as clang-format (.clang-format) writes it.
  find . \( -path './build*' -o -path '*/node_modules' -o -path './.git' \) -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror
}

# build PRESET [TARGET]: configures and builds a preset, at a lower priority.
build() {
  cmake --preset "$1" && nice -n 10 cmake --build --preset "$1" -j "$jobs" ${2:+--target "$2"}
}

# ctest_of DIR: the CTest tests of a build; the detail line is CTest's count.
ctest_of() {
  local status
  ctest --test-dir "$1" -j "$jobs" --output-on-failure >"$1/ctest.log" 2>&1
  status=$?
  cat "$1/ctest.log"
  sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\)/\2 tests, \1 failed/p' \
    "$1/ctest.log" >&3
  return "$status"
}

clang_tidy() {
  # .clang-tidy over every file of the test build.
  nice -n 15 run-clang-tidy -p build -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
    >build/clang-tidy.log 2>&1 ||
    { grep -E 'warning:|error:' build/clang-tidy.log | sort -u | head -40; return 1; }
}

fuzz() {
  # The targets run side by side, each for 20 s from its committed seeds (fuzz/corpus/NAME,
  # only read) and from what earlier runs found (build-fuzz/corpus-NAME); the last status line
  # of each gives runs and coverage.
  local fuzzer name pids=() names=() failed=0 i
  for fuzzer in build-fuzz/bin/fuzz_*; do
    name=${fuzzer##*/fuzz_}
    mkdir -p "build-fuzz/corpus-$name"
    "$fuzzer" -max_total_time=20 -timeout=10 -rss_limit_mb=1024 "build-fuzz/corpus-$name" \
      "fuzz/corpus/$name" 2>"build-fuzz/fuzz_$name.log" &
    pids+=($!)
    names+=("$name")
  done
  for i in "${!pids[@]}"; do
    name=${names[$i]}
    if wait "${pids[$i]}"; then
      echo "fuzz_$name: $(grep -E '^#[0-9]+.*DONE' "build-fuzz/fuzz_$name.log" | tail -n 1)"
    else
      echo "fuzz_$name FAILED:"
      tail -n 40 "build-fuzz/fuzz_$name.log"
      failed=1
    fi
  done
  echo "${#pids[@]} targets, 20 s each" >&3
  return "$failed"
}

web_build() {
  # The pictures of the page's program list from the test build's programs.
  PC_WEB_PICTURES_FROM=build/bin nice -n 10 tools/web.sh --test-build &&
    (cd web/test && npm ci --no-audit --no-fund --loglevel=error)
}

browser() {
  node web/test/serve-test.mjs && node web/test/browser-test.mjs build-web/bin build/bin
}

# ---- The order: the builds one after another; each build's tests start when it is done.

# later_builds [web]: the builds after the test build, and their tests. The web build, which
# needs the test build, comes first: the browser test, which takes long but little of the
# processors, then runs while the others build.
later_builds() {
  if [ "${1:-}" = web ]; then
    if stage web-build web_build; then
      stage browser browser &
    else
      not_run browser "the web build failed"
    fi
  fi
  if stage asan-build build asan; then
    stage asan-tests ctest_of build-asan &
  else
    not_run asan-tests "the asan build failed"
  fi
  if stage fuzz-build build fuzz fuzzers; then
    stage fuzz fuzz &
  else
    not_run fuzz "the fuzz build failed"
  fi
  wait
}

if ! stage setup tools/setup.sh; then
  cat "$logs/setup.log"
  echo "stages: 0 passed, 1 failed"
  exit 1
fi
stage format format_check &
if stage build build test; then
  stage tests ctest_of build &
  # clang-tidy, which nothing waits for, at a lower priority still: it takes the processors
  # whenever the builds leave them.
  stage clang-tidy clang_tidy &
  later_builds web
else
  not_run tests "the test build failed"
  not_run clang-tidy "the test build failed"
  not_run web-build "the test build failed: the page's pictures come from it"
  not_run browser "the test build failed"
  later_builds
fi
wait

# ---- The failures in full, then the count.
passed=0
failed=0
for result in "$logs"/*.result; do
  name=$(basename "$result" .result)
  if [ "$(cut -d' ' -f1 "$result")" = ok ]; then
    passed=$((passed + 1))
    continue
  fi
  failed=$((failed + 1))
  echo
  echo "==== $name failed; its log without passing tests and build progress ($logs/$name.log):"
  # (clang-tidy colours its messages; the colours go.)
  grep -Ev '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed|^ +Start +[0-9]+: |^\[ *[0-9]+%\] (Building|Linking|Built target|Generating)|^-- ' \
    "$logs/$name.log" | sed 's/\x1b\[[0-9;]*m//g'
done
echo
echo "test.sh: $(($(date +%s) - started)) s on $jobs processors"
echo "stages: $passed passed, $failed failed"
[ "$failed" = 0 ]
