#!/usr/bin/env bash
# Configures and builds the native sanitizer build of the format code into
# $GV_NATIVE_BUILD (default: build-native/): the fuzz targets, their seed
# writer and the portable unit tests (cmake/native.cmake says what it takes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GV_NATIVE_BUILD:-$root/build-native}
export CCACHE_DIR=${CCACHE_DIR:-${GALVORAN_CACHE:-/var/cache/galvoran}/ccache}
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DGV_NATIVE=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    ${GV_NATIVE_CMAKE_ARGS:-} >/dev/null
fi
# Arguments name targets; after "--" they go to ninja.
targets=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=(--target "$1"); shift; done
cmake --build "$build" -j "${GV_JOBS:-$(nproc)}" "${targets[@]}" "$@"
