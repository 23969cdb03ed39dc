#!/usr/bin/env bash
# import_build_play_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE DISC_TOOL_EXE STANDIN_HOST_EXE KIT_PAK KIT_ID
# The whole way a user goes: an install folder with launcher.exe, kit.pak and
# game A's host program (the stand-in host), and an image of game A in
# "ISOs GO HERE". With LAUNCHER_AUTOPLAY=1 the card goes through the import
# and the build to Ready and the game is started; the test checks the copied
# disc, code\version.txt and the started program's record.
set -u
winrun=$1 launcher=$2 tool=$3 disc_tool=$4 host=$5 kit=$6 kit_id=$7
. "$(dirname "${BASH_SOURCE[0]}")/../../screen_test/e2e_common.sh"

base=$work/base data=$work/data drop="$work/base/ISOs GO HERE"
game=$base/vosk12
mkdir -p "$game" "$data" "$drop"
cp "$launcher" "$base/launcher.exe"
cp "$(dirname "$launcher")/SDL2.dll" "$base/"
cp "$kit" "$base/kit.pak"
cp "$host" "$game/vosk12.exe"
printf 'crash_reports=no\r\n' > "$data/settings.txt"
"$winrun" "$disc_tool" "$(winpath "$drop")\\Game A.iso" "$(winpath "$work/expected")" \
  || fail "the disc image couldn't be written"

autoplay_launcher "$data" 240
diff -r "$work/expected" "$game/game" || fail "the copied files differ from the disc's"
[ ! -e "$game/game.part" ] || fail "game.part was left behind"
[ "$(head -n 1 "$game/code/version.txt" | tr -d '\r')" = "$kit_id" ] ||
  fail "code\\version.txt doesn't hold the kit id: $(cat "$game/code/version.txt" 2>&1)"
[ ! -e "$base/kit.part" ] || fail "kit.part is still there"
tr -d '\r' < "$work/record.txt" | grep -qi 'working folder: .*vosk12$' ||
  fail "the game didn't run in its game folder"

close_launcher
rm -rf "$work"
echo "ok"
