#!/usr/bin/env bash
# screen_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE SHOT_PNG MODE
# Starts the launcher from an install folder of its own under Wine and Xvfb,
# waits for its window, saves a screenshot of the screen and checks that it
# shows a drawn frame, then closes the window with WM_CLOSE and checks that
# the launcher ends with exit code 0 after its exit sequence. Leftovers of an
# undone update are removed at start.
# MODE first-run: no settings.txt before, and the first start writes none.
# MODE updated: settings.txt of an older launcher without a seen version; the
#   start records the current version and writes the settings back in their
#   normal form. The test pad hook runs as well.
# MODE no-video: SDL can't start its video (an unknown video driver, which
#   also leaves SDL no way to show its message box): exit code 1 at once,
#   nothing written.
set -u
winrun=$1 launcher=$2 tool=$3 shot=$4 mode=$5
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

install_launcher
echo old > "$work/base/launcher.exe.undone"

if [ "$mode" = no-video ]; then
  out=$(LAUNCHER_DATA="$(winpath "$work/data")" SDL_VIDEODRIVER=none-such timeout 120 \
        "$winrun" "$work/base/launcher.exe" 2>&1)
  [ "$(printf '%s\n' "$out" | tail -1)" = "exit code 00000001" ] || fail "start failure: $out"
  [ -z "$(ls -A "$work/data")" ] || fail "a failed start wrote into the data folder"
  [ -e "$work/base/launcher.exe.undone" ] || fail "a failed start went on to the clean-up"
  rm -rf "$work"
  echo "ok"
  exit 0
fi

hooks=(LAUNCHER_DATA="$(winpath "$work/data")" LAUNCHER_NO_INPUT=1)
if [ "$mode" = updated ]; then
  printf 'crash_reports=yes\r\nvsync=On\r\n# kept by hand\r\n' > "$work/data/settings.txt"
  hooks+=(LAUNCHER_TEST_PAD=down,,a)
fi
(cd "$work/base" && exec env "${hooks[@]}" "$winrun" "$work/base/launcher.exe") >"$work/launcher.out" 2>&1 &
pid=$!

wait_launcher_window 90
# The title's bright pixels: "WxH+X+Y" of their bounding box, in the region
# left of the game cards and above the status line (full size: cards from x
# 265, the status line from y 86).
title_box() { convert "$1" -crop "$2" +repage -threshold 60% -format '%@' info:; }
# The first frames take several seconds while Wine's Direct3D sets itself
# up on the software renderer, and on a loaded machine the first frame drawn
# may still be a partial layout: look until the screen shows the launcher's
# whole frame (or the time is up; the checks below then say what is wrong).
colours=1 corner=255 width=0 box= inside=
# The first start's modal: the crash question (640 units wide) without
# settings, "What's new" (760) after an older launcher; PopupBg is RGB 23, 26, 31.
popup_bg="23 31"
if [ "$mode" = updated ]; then popup_left=$((640 - 380 + 6)); else popup_left=$((640 - 320 + 6)); fi
for _ in $(seq 60); do
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
  xwd -root -display "$DISPLAY" | convert xwd:- "$shot" || fail "no screenshot"
  colours=$(convert "$shot" -format '%k' info:)
  [ "$colours" -ge 16 ] || continue
  # The title and the footer hint are drawn in light grey on the dark
  # background; the background gradient leaves the top-left corner dark,
  # and the modal popup of the first start dims it to about 80 grey: the
  # crash question (no settings yet) or "What's new" (settings of an older
  # launcher).
  corner=$(convert "$shot" -format '%[fx:int(255*p{5,5}.r)]' info:)
  # The popup's own background just inside its left edge (the screen may
  # still show the last test's window until this one draws).
  inside=$(convert "$shot" -format "%[fx:int(255*p{$popup_left,400}.r)] %[fx:int(255*p{$popup_left,400}.b)]" info:)
  box=$(title_box "$shot" 260x84+0+0)
  width=${box%%x*}
  [ "$corner" -ge 60 ] && [ "$corner" -le 100 ] && [ "$inside" = "$popup_bg" ] && [ "$width" -ge 120 ] &&
    [ "$width" -le 220 ] && break
done
echo "screenshot: $shot, $colours colours"
[ "$colours" -ge 16 ] || fail "the screenshot is blank ($colours colours)"
[ "$corner" -ge 60 ] && [ "$corner" -le 100 ] || fail "the background isn't the launcher's under a modal (corner red $corner)"
[ "$inside" = "$popup_bg" ] || fail "the first start's popup isn't shown (red and blue inside: $inside)"
echo "title at $box"
[ "$width" -ge 120 ] && [ "$width" -le 220 ] || fail "the title isn't drawn at full size ($box)"

if [ "$mode" = first-run ]; then
  # A window of 640 x 800 draws everything at half size.
  "$winrun" "$tool" size Galvoran 640 800 >/dev/null || fail "couldn't resize the window"
  half="${shot%.png}-half.png"
  for _ in $(seq 30); do
    sleep 1
    xwd -root -display "$DISPLAY" | convert xwd:- "$half" || fail "no screenshot"
    box=$(title_box "$half" 130x42+0+0)
    width=${box%%x*}
    [ "$width" -ge 60 ] && [ "$width" -le 110 ] && break
  done
  echo "half size: title at $box"
  [ "$width" -ge 60 ] && [ "$width" -le 110 ] || fail "the title isn't drawn at half size ($box)"
fi

close_launcher
[ ! -e "$work/base/launcher.exe.undone" ] || fail "the .undone file is still there"
[ ! -e "$work/base/imgui.ini" ] || fail "Dear ImGui wrote its settings file"
if [ "$mode" = updated ]; then
  expected=$(printf 'crash_reports=yes\r\nfull_screen=no\r\nframe_rate=60\r\nvsync=off\r\nseen_version=0.7.7\r\n')
  [ "$(cat "$work/data/settings.txt")" = "$expected" ] || fail "settings.txt: $(od -c "$work/data/settings.txt")"
else
  [ ! -e "$work/data/settings.txt" ] || fail "the first start wrote settings.txt"
fi
rm -rf "$work"
echo "ok"
