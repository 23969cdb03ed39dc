#!/usr/bin/env bash
# Configures and builds everything into $GV_BUILD (default: build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GV_BUILD:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-${GALVORAN_CACHE:-/var/cache/galvoran}/ccache}
# Objects of another clone of the project are reused: paths inside the clone
# are hashed relative to it, and its folder name is left out.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw.cmake" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
fi
cmake --build "$build" -j "${GV_JOBS:-$(nproc)}" "$@"
