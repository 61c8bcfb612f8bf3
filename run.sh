#!/usr/bin/env bash
# Command one: set up, build and start one program.
#   ./run.sh PROGRAM [host options]      e.g. ./run.sh gain_loop, ./run.sh vehicles --headless
# The build lives in build-run/ (CMake preset "run"), apart from the test build in build/.
set -euo pipefail
# The program runs in the caller's folder (snapshot and key-file names are the caller's); the
# set-up and the build run in the project's.
caller=$(pwd)
cd "$(dirname "$0")"
root=$(pwd)

usage() {
  cat <<'EOF'
usage: ./run.sh PROGRAM [options]
Installs what is missing, builds PROGRAM into build-run/bin and starts it in the current
folder with the options (./run.sh PROGRAM --help lists them; without options the program
opens a window). All eight programs at once: cmake --build --preset run

programs:
  integrator_loop  two limited integrators in a feedback loop
  relay_loop       a two-point controller with hysteresis, a dead time and a first-order lag
  deadtime_loop    a proportional loop with a dead time in its feedback path
  gain_loop        a proportional loop with a one-sample feedback delay
  vga_boxes        shrinking rectangles drawn under XOR in step with the vertical retrace
  vga_scroll       a line figure in two halves, scrolled together through the VGA latches
  dac_ramp         sixteen colour bars, then the palette and DAC reprogrammed
  vehicles         vehicle classes describing themselves (virtual operations)

examples:
  ./run.sh gain_loop
  ./run.sh vehicles --headless --keys x --final-snap end.txt
EOF
}

programs=" integrator_loop relay_loop deadtime_loop gain_loop vga_boxes vga_scroll dac_ramp vehicles "
case "${1:-}" in
  --help | -h)
    usage
    exit 0
    ;;
  "")
    echo "run.sh: name the program to run" >&2
    usage >&2
    exit 2
    ;;
esac
program=$1
shift
if [[ "$programs" != *" $program "* ]]; then
  echo "run.sh: there is no program '$program'" >&2
  usage >&2
  exit 2
fi

# Progress goes to standard error: standard output belongs to the program.
tools/setup.sh
if [ ! -f build-run/CMakeCache.txt ]; then
  echo "run.sh: configuring build-run (Release)" >&2
  cmake --preset run >/dev/null
fi
# Only the lines of real work are shown, so an up-to-date build prints nothing.
cmake --build --preset run -j "$(nproc)" --target "$program" |
  awk -v program="$program" '
    /Built target|Scanning dependencies|Consolidate compiler|Entering directory|Leaving directory|^-- / { next }
    !shown { print "run.sh: building " program " in build-run"; shown = 1 }
    { print; fflush() }' >&2
cd "$caller"
exec "$root/build-run/bin/$program" "$@"
