#!/usr/bin/env bash
# Builds the browser edition into BUILD_DIR/site (default build-web): the page
# and one module with all ten programs. Needs Debian's emscripten.
#
#   web/build.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-web}
command -v emcmake >/dev/null || { echo "emscripten is not installed (apt-get install emscripten node-acorn)" >&2; exit 1; }
# Emscripten's tools load acorn from Debian's Node.js modules; a node from
# elsewhere on PATH does not look there by itself.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
if [ ! -f "$build/build.ninja" ]; then
  emcmake cmake -S "$here/web" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
