#!/usr/bin/env bash
# Sets up the machine, builds all programs and runs the main job: vosk12 on
# the built-in demo game folder under Wine (the stand-in game library and a
# synthetic default.xex, made by make_demo_game).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/bootstrap.sh"
"$root/tools/build.sh"
. "$root/tools/wine-env.sh"
gv_wine_up
trap gv_wine_down EXIT
demo=$GV_BUILD/demo
mkdir -p "$demo"
cd "$demo"
"$root/tools/winrun" "$GV_BUILD/bin/make_demo_game.exe" .
VOSK_NOWINDOW=1 GV_STANDIN_SCENARIO=threads GV_STANDIN_EXIT=0 "$root/tools/winrun" "$GV_BUILD/bin/vosk12.exe" game
