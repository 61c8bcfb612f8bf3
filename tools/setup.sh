#!/usr/bin/env bash
# Installs the Debian packages the project needs, where they are missing.
# Works as root or through sudo; does nothing when everything is there.
#   tools/setup.sh          what building, running and testing the native programs needs
#   tools/setup.sh --web    also the web build and its browser test
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev clang-format clang-tidy pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  libgif-dev libcgif-dev libjs-dygraphs python3 python3-pil libsdl2-dev xvfb xauth xdotool x11-utils x11-xkb-utils tmux
  dpkg-dev lintian man-db groff-base desktop-file-utils
)
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten chromium)
  # Node.js and npm may come from elsewhere than Debian; take Debian's only when missing.
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "setup: these packages are missing and there is neither root nor sudo: ${missing[*]}" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >&2
