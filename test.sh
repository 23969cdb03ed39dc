#!/usr/bin/env bash
# Sets up the machine, builds everything, runs the native fuzzing step and
# all tests under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/bootstrap.sh"
"$root/tools/build.sh"
# The native sanitizer build: portable unit tests, regression inputs and a
# bounded fuzz run of every parser of outside input.
"$root/tools/fuzz_check.sh"
. "$root/tools/wine-env.sh"
gv_wine_up
trap gv_wine_down EXIT
cd "$GV_BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
