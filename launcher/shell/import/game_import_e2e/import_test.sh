#!/usr/bin/env bash
# import_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE DISC_TOOL_EXE
# The launcher under Wine and Xvfb, installed with game A's host program but
# without its game folder, and an image of game A in "ISOs GO HERE": the
# watcher started with the window copies the disc into base\vosk12\game,
# byte for byte, and leaves no game.part; the image is unchanged.
set -u
winrun=$1 launcher=$2 tool=$3 disc_tool=$4
. "$(dirname "${BASH_SOURCE[0]}")/../../screen_test/e2e_common.sh"

base=$work/base data=$work/data drop="$work/base/ISOs GO HERE"
mkdir -p "$base/vosk12" "$data" "$drop"
cp "$launcher" "$base/launcher.exe"
cp "$(dirname "$launcher")/SDL2.dll" "$base/"
"$winrun" "$disc_tool" "$(winpath "$drop")\\My Game.iso" "$(winpath "$work/expected")" \
  || fail "the disc image couldn't be written"
before=$(sha256sum "$drop/My Game.iso")

(cd "$base" && exec env LAUNCHER_DATA="$(winpath "$data")" LAUNCHER_NO_INPUT=1 \
  "$winrun" "$base/launcher.exe") >"$work/launcher.out" 2>&1 &
pid=$!
wait_launcher_window 90
for _ in $(seq 120); do
  [ -d "$base/vosk12/game" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
  sleep 1
done
[ -d "$base/vosk12/game" ] || fail "base\\vosk12\\game never appeared"
diff -r "$work/expected" "$base/vosk12/game" || fail "the copied files differ from the disc's"
[ ! -e "$base/vosk12/game.part" ] || fail "game.part was left behind"
[ -f "$drop/READ ME.txt" ] || fail "no READ ME.txt in the drop folder"
[ "$(sha256sum "$drop/My Game.iso")" = "$before" ] || fail "the image was changed"

close_launcher
echo "imported: $(find "$base/vosk12/game" -type f | wc -l) files"
rm -rf "$work"
