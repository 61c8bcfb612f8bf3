#!/usr/bin/env bash
# The optional third command: builds the web version of all eight programs with Debian's
# emscripten and serves it on http://127.0.0.1:PORT/ (default 8080).
#   tools/web.sh [PORT]          build and serve
#   tools/web.sh --build-only    build into build-web/bin only
#   tools/web.sh --test-build    build only, with the test program of the browser test
# The pictures of the page's program list come from the headless host of native programs:
# those in the folder PC_WEB_PICTURES_FROM names if it is set (test.sh names its test build's,
# which draw the same pictures), else those of build-run/, built first; the page's icons from
# the same build's packaging/icons.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --web
# Debian's emscripten finds its JavaScript tools only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
test_programs=OFF
[ "${1:-}" = "--test-build" ] && test_programs=ON
pictures=${PC_WEB_PICTURES_FROM:-}
if [ -z "$pictures" ]; then
  cmake --preset run >/dev/null
  cmake --build build-run -j "$(nproc)" --target integrator_loop relay_loop deadtime_loop \
    gain_loop vga_boxes vga_scroll dac_ramp vehicles gain_loop_install_data
  pictures=$PWD/build-run/bin
fi
# The icons of the installed page: those that the same native build drew for its desktop entries.
emcmake cmake --preset web -DPC_WEB_TEST_PROGRAMS=$test_programs \
  -DPC_WEB_PICTURES_FROM="$(cd "$pictures" && pwd)" \
  -DPC_WEB_ICONS_FROM="$(cd "$pictures/.." && pwd)/packaging/icons" >/dev/null
cmake --build --preset web -j "$(nproc)"
case "${1:-}" in --build-only | --test-build) exit 0 ;; esac
exec node web/serve.mjs build-web/bin "${1:-8080}"
