#!/usr/bin/env bash
# build_run_launcher_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE STANDIN_HOST_EXE KIT_PAK KIT_ID
# The launcher builds a game with the stand-in kit and starts it: an install
# folder with launcher.exe, kit.pak and game A's folder (its disc folder in
# place and the stand-in host as vosk12.exe, but no code yet). With
# LAUNCHER_AUTOPLAY=1 the card goes through the build to Ready and the game
# is started; the test checks code\version.txt and the started program's
# record, then closes the launcher.
set -u
winrun=$1 launcher=$2 tool=$3 host=$4 kit=$5 kit_id=$6
. "$(dirname "${BASH_SOURCE[0]}")/../screen_test/e2e_common.sh"

base=$work/base
game=$base/vosk12
mkdir -p "$game/game" "$work/data"
cp "$launcher" "$base/launcher.exe"
cp "$(dirname "$launcher")/SDL2.dll" "$base/"
cp "$kit" "$base/kit.pak"
cp "$host" "$game/vosk12.exe"
printf 'XEX2' > "$game/game/default.xex"
printf 'crash_reports=no\r\n' > "$work/data/settings.txt"

autoplay_launcher "$work/data" 180
cat "$work/record.txt"
[ "$(head -n 1 "$game/code/version.txt")" = "$kit_id" ] ||
  fail "code\\version.txt doesn't hold the kit id: $(cat "$game/code/version.txt" 2>&1)"
[ -f "$game/code/game_code.dll" ] && [ -f "$game/code/shaders.bin" ] || fail "the code folder isn't complete"
[ ! -e "$base/kit.part" ] || fail "kit.part is still there"
[ ! -e "$game/code.part" ] || fail "code.part is still there"
tr -d '\r' < "$work/record.txt" | grep -qi 'working folder: .*vosk12$' ||
  fail "the game didn't run in its game folder"
grep -qi 'command line: .*vosk12.exe' "$work/record.txt" || fail "the game's program wasn't started"

close_launcher
rm -rf "$work"
echo "ok"
