#!/usr/bin/env bash
# Builds and runs every benchmark under Wine and prints their figures.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/bootstrap.sh"
"$root/tools/build.sh"
. "$root/tools/wine-env.sh"
gv_wine_up
trap gv_wine_down EXIT
shopt -s nullglob
for b in "$GV_BUILD"/bench/*.exe; do
  echo "== $(basename "$b" .exe)"
  (cd "$GV_BUILD/bench" && "$root/tools/winrun" "$b" "$@")
done
