#!/usr/bin/env bash
# Configures and builds everything into $GV_BUILD (default: build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GV_BUILD:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-${GALVORAN_CACHE:-/var/cache/galvoran}/ccache}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw.cmake" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
fi
cmake --build "$build" -j "${GV_JOBS:-$(nproc)}" "$@"
