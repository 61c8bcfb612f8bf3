#!/usr/bin/env bash
# Builds the Debian package of the eight programs into build-package/ (CMake preset
# "package") and checks it with lintian.
#   tools/package.sh        build-package/pcloops_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"
(cd build-package && cpack -G DEB)
deb=$(ls build-package/*.deb)
echo "package: $deb" >&2
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb"
