#!/usr/bin/env bash
# build.sh BUILD_DIR [SITE_DIR]: builds urok-lab.exe for 64-bit Windows with Debian's
# MinGW-w64 into BUILD_DIR/urok-lab.exe: one file, no DLLs beside it. Only
# the folders urok-lab needs are built (UROK_LAB_ONLY). The libraries Debian
# packages for Linux alone (cpp-httplib's full header, libqrencode) are built
# from Debian's source packages, fetched into BUILD_DIR/debian-src once.
# SITE_DIR, the browser edition's built site (web/build.sh puts it in
# BUILD/site), is carried inside the .exe as on Linux; without it urok-lab
# serves a page saying the edition was not built in.
# With UROK_WINDOWS_TESTS=ON (the default) the lab's tests are built too, to
# run under Wine (lab/windows/wine_test.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: build.sh BUILD_DIR [SITE_DIR]}
site=${2:-}
if [ -n "$site" ]; then
  [ -f "$site/index.html" ] || { echo "build.sh: $site holds no built site (index.html)" >&2; exit 1; }
  site=$(cd "$site" && pwd)
fi
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${UROK_JOBS:-$(nproc)}

"$here/lab/windows/debian-source.sh" "$build/debian-src" cpp-httplib qrencode libcsv

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
tests=${UROK_WINDOWS_TESTS:-ON}
cmake -S "$here" -B "$build/cmake" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DUROK_LAB_ONLY=ON \
  -DUROK_DEBIAN_SOURCES="$build/debian-src" \
  -DBUILD_TESTING="$tests" \
  -DUROK_WEB_SITE="$site" \
  "${launcher[@]}" >/dev/null

# urok-lab and the lab's tests alone: the other programs of the folders it
# builds need the devices this build leaves out.
targets=(urok-lab)
if [ "$tests" = ON ]; then
  mapfile -t found < <(cmake --build "$build/cmake" --target help | sed -n 's/^\(lab_[a-z_]*_test\): .*/\1/p')
  targets+=("${found[@]}")
fi
cmake --build "$build/cmake" -j "$jobs" --target "${targets[@]}"
cp "$build/cmake/bin/urok-lab.exe" "$build/urok-lab.exe"
echo "built $build/urok-lab.exe"
