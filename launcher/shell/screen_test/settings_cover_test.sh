#!/usr/bin/env bash
# settings_cover_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE SHOT_PREFIX
# A cover chosen in Settings as a user meets it under Wine and Xvfb: started
# with LAUNCHER_OPEN=settings and LAUNCHER_COVER=vosk12=<a magenta JPEG>, the
# Settings popup shows (SHOT_PREFIX-settings.png) and art\vosk12.bmp is
# written; after "Close" the left card shows the magenta cover
# (-cover.png); a second start shows it again (-again.png); a third start
# whose LAUNCHER_COVER names a text file leaves the file and the card as they
# were and puts the error into the green footer line (-bad.png).
set -u
winrun=$1 launcher=$2 tool=$3 prefix=$4
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/screen_pixels.sh"

install_launcher
convert -size 900x700 xc:magenta -quality 95 "$work/magenta.jpg" || fail "no picture"
printf 'not a picture\n' > "$work/text.jpg"
# Answered before: no crash question, no "What's new".
printf 'crash_reports=no\r\nfull_screen=no\r\nframe_rate=60\r\nvsync=off\r\nseen_version=0.7.7\r\n' \
  > "$work/data/settings.txt"

start() {  # extra KEY=VALUE hooks
  (cd "$work/base" && exec env LAUNCHER_DATA="$(winpath "$work/data")" "$@" \
    "$winrun" "$work/base/launcher.exe") >"$work/launcher.out" 2>&1 &
  pid=$!
  wait_launcher_window 90
  measure
}
# The left card's cover (x 265 to 595, y 156 to 596 units) above its title
# line: magenta, or magenta tinted by 170/255 while the game isn't ready.
cover_pixels() {  # SHOT
  local region
  region="$(u 300)x$(u 220)+$(u 280)+$(u 170)"
  echo $(( $(count "$1" "$region" 'rgb(255,0,255)') + $(count "$1" "$region" 'rgb(170,0,170)') ))
}
wait_cover() {  # SHOT
  for _ in $(seq 30); do
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    shoot "$1"
    [ "$(cover_pixels "$1")" -ge "$(( $(u 300) * $(u 220) * 9 / 10 ))" ] && return 0
  done
  fail "no magenta cover in $1 ($(cover_pixels "$1") pixels)"
}
# Settings is a 680 x 690 modal: PopupBg inside, the dimmed launcher outside.
wait_settings() {  # SHOT
  local inside outside
  for _ in $(seq 60); do
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    shoot "$1"
    inside=$(rgb "$1" $(( W / 2 - $(u 340) + 6 )) $(( H / 2 )))
    outside=$(rgb "$1" 20 $(( H / 2 )))
    near "$inside" 23 26 31 8 && near "$outside" 78 78 78 22 && return 0
  done
  fail "no Settings popup in $1 (inside $inside, outside $outside)"
}
# "Close": 160 x 50, 70 units above the popup's bottom, after the window
# padding of 16 pixels. Clicked until the popup has gone.
close_settings() {
  for _ in $(seq 20); do
    "$winrun" "$tool" click Galvoran $(( W / 2 - $(u 340) + 16 + $(u 80) )) $(( H / 2 + $(u 345) - $(u 70) + $(u 25) )) \
      || fail "couldn't click"
    sleep 1
    shoot "$work/now.png"
    near "$(rgb "$work/now.png" 20 $(( H / 2 )))" 78 78 78 22 || return 0
  done
  fail "Settings didn't close"
}

start LAUNCHER_OPEN=settings LAUNCHER_COVER="vosk12=$(winpath "$work/magenta.jpg")"
wait_settings "$prefix-settings.png"
echo "settings: $prefix-settings.png"
[ -f "$work/base/art/vosk12.bmp" ] || fail "no art\\vosk12.bmp"
[ "$(identify -format '%w %h' "$work/base/art/vosk12.bmp")" = "704 939" ] || fail "art\\vosk12.bmp isn't 704 x 939"
[ ! -e "$work/base/art/vosk12.bmp.part" ] || fail "a .part file was left"
close_settings
wait_cover "$prefix-cover.png"
echo "cover: $prefix-cover.png, $(cover_pixels "$prefix-cover.png") magenta pixels"
close_launcher

start
wait_cover "$prefix-again.png"
echo "second start: $prefix-again.png"
close_launcher

cp "$work/base/art/vosk12.bmp" "$work/before.bmp"
start LAUNCHER_OPEN=settings LAUNCHER_COVER="vosk12=$(winpath "$work/text.jpg")"
wait_settings "$work/bad-settings.png"
close_settings
wait_cover "$prefix-bad.png"
cmp -s "$work/before.bmp" "$work/base/art/vosk12.bmp" || fail "the custom cover changed"
# The footer line (44 units above the bottom) in the message's green.
green=$(count "$prefix-bad.png" "$(u 900)x$(u 30)+$(u 56)+$(( H - $(u 46) ))" 'rgb(89,217,102)')
echo "bad picture: $prefix-bad.png, $green green footer pixels"
[ "$green" -ge 100 ] || fail "no message in the footer line"
close_launcher
rm -rf "$work"
echo "ok"
