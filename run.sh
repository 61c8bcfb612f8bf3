#!/usr/bin/env bash
# Command one: set up, build and start one program.
#   ./run.sh PROGRAM [host options]      e.g. ./run.sh gain_loop, ./run.sh vehicles --headless
set -euo pipefail
cd "$(dirname "$0")"
if [ $# -lt 1 ]; then
  echo "usage: ./run.sh PROGRAM [options]; programs: integrator_loop relay_loop deadtime_loop" \
       "gain_loop vga_boxes vga_scroll dac_ramp vehicles" >&2
  exit 2
fi
program=$1
shift
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPC_BUILD_TESTS=OFF -DPC_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target "$program" >/dev/null
exec "build/bin/$program" "$@"
