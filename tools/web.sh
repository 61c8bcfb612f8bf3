#!/usr/bin/env bash
# The optional third command: builds the web version of all eight programs with Debian's
# emscripten and serves it on http://127.0.0.1:PORT/ (default 8080).
#   tools/web.sh [PORT]          build and serve
#   tools/web.sh --build-only    build into build-web/bin only
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --web
# Debian's emscripten finds its JavaScript tools only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
[ "${1:-}" = "--build-only" ] && exit 0
exec node web/serve.mjs build-web/bin "${1:-8080}"
