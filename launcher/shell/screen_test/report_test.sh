#!/usr/bin/env bash
# report_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE SHOT_PNG MODE
# A problem report written and sent from "Report a bug" under Wine and
# Xvfb, opened by LAUNCHER_OPEN=bug with settings that ask nothing at start.
# MODE pad: the LAUNCHER_TEST_PAD pad alone: after pauses for the first
#   frames, Back makes the pad the input in use, so the focused text box
#   opens the on-screen keyboard (screenshot: its panel at the bottom); then
#   right, A, right, A, Y, up, A types "we 3", Start closes the keyboard, two
#   steps down reach "Send report" and A sends it.
# MODE keys: text typed through the window tool (WM_CHAR, with an "é"), its
#   last character taken back with the Backspace key, and a click on "Send
#   report" (screenshot: the screen with the text).
# Either way the one report in reports\pending holds exactly that text.
set -u
winrun=$1 launcher=$2 tool=$3 shot=$4 mode=$5
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/screen_pixels.sh"

install_launcher
printf 'crash_reports=no\r\nfull_screen=no\r\nframe_rate=60\r\nvsync=off\r\nseen_version=0.7.7\r\n' \
  > "$work/data/settings.txt"
hooks=(LAUNCHER_DATA="$(winpath "$work/data")" LAUNCHER_OPEN=bug)
if [ "$mode" = pad ]; then
  # The pad starts 2 s after SDL; each entry takes 150 ms. The first frames
  # can take many seconds under Wine on a loaded machine.
  pauses=$(printf ',%.0s' $(seq 200))
  keyboard_open=$(printf ',%.0s' $(seq 40))  # time for the screenshot
  hooks+=(LAUNCHER_TEST_PAD="${pauses}back${keyboard_open}right,a,right,a,y,up,a,start,,down,,down,,a")
  expected="we 3"
else
  expected="Ball é 7"
fi
# PopupBg (RGB 23, 26, 31) at a point.
popup_at() { [ "$(rgb "$1" "$2" "$3")" = "23 26 31" ]; }
wait_for() {  # WHAT X Y SECONDS: until PopupBg shows at (X, Y); 1 when it never does
  for _ in $(seq $(($4 * 2))); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    shoot "$shot"
    popup_at "$shot" "$2" "$3" && return 0
  done
  echo "$1 never showed (at $2, $3: $(rgb "$shot" "$2" "$3"))"
  return 1
}

# One run of the launcher; 1 when the report is missing or holds other text.
attempt() {
  (cd "$work/base" && exec env "${hooks[@]}" "$winrun" "$work/base/launcher.exe") >"$work/launcher.out" 2>&1 &
  pid=$!
  wait_launcher_window 90
  if [ "$mode" = pad ]; then
    # The keyboard's panel: 920 wide, its bottom 12 above the window's; its
    # padding just above that edge.
    wait_for "the on-screen keyboard" 640 $((800 - 12 - 6)) 60 || { close_launcher; return 1; }
    echo "keyboard: $shot"
  else
    # "Report a bug": 760 x 560 in the middle; inside its left edge.
    wait_for "Report a bug" $((640 - 380 + 6)) 400 60 || fail "no report screen"
    # One character too many, taken back with the Backspace key.
    LC_ALL=C.UTF-8 "$winrun" "$tool" type Galvoran "${expected}x" || fail "couldn't type"
    sleep 1
    "$winrun" "$tool" key Galvoran Backspace || fail "couldn't press Backspace"
    sleep 2
    shoot "$shot"
    echo "report screen: $shot"
    # "Send report": 200 x 50, 70 above the popup's bottom, after the padding.
    "$winrun" "$tool" click Galvoran $((640 - 380 + 16 + 100)) $((400 + 280 - 70 + 25)) || fail "couldn't click"
  fi

  for _ in $(seq 60); do
    compgen -G "$work/data/reports/pending/bug-*.txt" >/dev/null && break
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    sleep 1
  done
  reports=("$work"/data/reports/pending/*.txt)
  if [ ! -f "${reports[0]}" ]; then
    echo "no report was sent"
    close_launcher
    return 1
  fi
  [ ${#reports[@]} = 1 ] || fail "expected one report: ${reports[*]}"
  report=${reports[0]}
  echo "--- $report"; cat "$report"
  grep -qx "kind: bug" "$report" || fail "not a bug report"
  what=$(sed -n '/^--- what happened$/{n;p;}' "$report")
  close_launcher
  if [ "$what" != "$expected" ]; then
    echo "the report's text is '$what', not '$expected'"
    rm -rf "$work/data/reports"
    return 1
  fi
}

# The test pad presses each button for 75 ms, and the pad and Dear ImGui
# see a button only in a frame: a frame slowed past that by a loaded machine
# loses a press. The pad's run is tried up to three times for that.
tries=1
[ "$mode" = pad ] && tries=3
for n in $(seq "$tries"); do
  attempt && { rm -rf "$work"; echo "ok"; exit 0; }
  echo "attempt $n of $tries failed"
done
fail "no report with the text '$expected'"
