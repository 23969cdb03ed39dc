#!/usr/bin/env bash
# resolve_screenshot_test.sh WINRUN BUILD WORK
# vosk12 runs the edram_resolve scenario on the demo game folder under Wine
# and Xvfb; once frame 2 is saved, the window's picture must show what the
# saved frame shows: as many orange (255, 128, 0) pixels of the library's
# clear and as many of the resolve's clear colour (0x33, 0x66, 0xCC).
set -u
winrun=$1 build=$2 work=$3
. "$(dirname "$winrun")/wine-env.sh"
gv_wine_up
log=$work/vosk12.log
fail() { echo "FAIL: $*"; [ -f "$log" ] && tail -20 "$log"; exit 1; }

rm -rf "$work" && mkdir -p "$work" || fail "no work folder"
(cd "$work" && "$winrun" "$build/bin/make_demo_game.exe" .) || fail "the demo game folder wasn't made"
(cd "$work" && env -u VOSK_NOWINDOW GV_STANDIN_SCENARIO=edram_resolve GV_STANDIN_LINGER_MS=8000 \
  VOSK_FRAMEDUMP=2 "$winrun" "$build/bin/vosk12.exe" game >"$log" 2>&1) &
pid=$!
for _ in $(seq 120); do
  grep -q "host render: frame 2 saved to userdata/frame_2.bmp" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "vosk12 ended before frame 2 was saved"
  sleep 0.5
done
grep -q "host render: frame 2 saved to userdata/frame_2.bmp" "$log" || fail "frame 2 wasn't saved"

. "$(dirname "${BASH_SOURCE[0]}")/game_window.sh"
# "orange blue" pixel counts of the left 1270 columns of a picture (Wine's
# frame makes the window wider than the 1280x800 screen: the columns past the
# screen's edge are not in the window's picture).
colour_counts() {
  convert "$1" -crop 1270x720+0+0 +repage -format %c histogram:info:- |
    awk '/#FF8000/ {o = $1} /#3366CC/ {b = $1} END {print o + 0, b + 0}'
}
read -r want_orange want_blue < <(colour_counts "$work/userdata/frame_2.bmp")
[ "$want_orange" -gt 0 ] && [ "$want_blue" -gt 0 ] || fail "the saved frame holds orange $want_orange, blue $want_blue"
# Another test's window can lie over this one for a moment: the picture is
# taken again, a few times.
ok=
for _ in $(seq 16); do
  wid=$(window_id)
  if [ -n "$wid" ]; then
    xwd -id "$wid" -silent -display "$DISPLAY" >"$work/window.xwd"
    read -r orange blue < <(colour_counts "xwd:$work/window.xwd")
    why="the window shows orange $orange, blue $blue; the saved frame $want_orange, $want_blue"
    if [ "$orange" = "$want_orange" ] && [ "$blue" = "$want_blue" ]; then
      ok=1
      break
    fi
  else
    why="no window titled VOSK Zevezira 12 (recomp)"
  fi
  sleep 0.4
done
[ -n "$ok" ] || { kill "$pid" 2>/dev/null; fail "$why"; }
wait "$pid"
rc=$?
[ "$rc" = 0 ] || fail "exit status $rc"
echo ok
