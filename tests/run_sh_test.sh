#!/usr/bin/env bash
# run.sh refuses what is not one of the eight programs before it sets up or builds anything,
# and shows its usage with the list of programs.
#   run_sh_test.sh RUN_SH
set -uo pipefail
run_sh=$1
programs="integrator_loop relay_loop deadtime_loop gain_loop vga_boxes vga_scroll dac_ramp vehicles"
failures=0

# check ARGS EXPECTED_STATUS STREAM: the usage with every program on STREAM (out or err).
check() {
  local args=$1 expected=$2 stream=$3
  local out err status errFile
  errFile=$(mktemp)
  out=$("$run_sh" $args 2>"$errFile")
  status=$?
  err=$(cat "$errFile")
  rm -f "$errFile"
  local text=$out
  [ "$stream" = err ] && text=$err
  if [ "$status" -ne "$expected" ]; then
    echo "run.sh $args: exit status $status, expected $expected" >&2
    failures=$((failures + 1))
  fi
  if [[ "$text" != usage:* && "$text" != *$'\nusage:'* ]]; then
    echo "run.sh $args: no usage on standard $stream" >&2
    failures=$((failures + 1))
  fi
  local p
  for p in $programs; do
    if ! grep -qE "^  $p " <<<"$text"; then
      echo "run.sh $args: $p is not listed" >&2
      failures=$((failures + 1))
    fi
  done
  # Nothing was built: no progress lines.
  if grep -q "building\|configuring" <<<"$err"; then
    echo "run.sh $args: started building" >&2
    failures=$((failures + 1))
  fi
}

check "--help" 0 out
check "-h" 0 out
check "" 2 err
check "nosuch" 2 err
check "gainloop --headless" 2 err
check "all" 2 err
[ "$failures" -eq 0 ]
