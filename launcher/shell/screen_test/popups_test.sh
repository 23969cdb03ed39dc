#!/usr/bin/env bash
# popups_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE SHOT_PREFIX
# The header row's small popups as a user meets them under Wine and Xvfb,
# with a fresh data folder and LAUNCHER_NOTES_FROM=0.7.5: the crash question
# is shown as a modal (its background inside, the dimmed backdrop outside);
# a click on "Yes, send them" writes crash_reports=yes to settings.txt; then
# "What's new" follows with its amber version lines and closes with "Got
# it"; then the header row shows "Checking connection..." and the update
# message, also at 1000 x 800 with the button row ending 56 units from the
# right edge, and game A's title inside its card. Screenshots: SHOT_PREFIX-crash.png, -whats-new.png,
# -header.png, -header-1000.png.
set -u
winrun=$1 launcher=$2 tool=$3 prefix=$4
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/screen_pixels.sh"

install_launcher
(cd "$work/base" && exec env LAUNCHER_DATA="$(winpath "$work/data")" LAUNCHER_NOTES_FROM=0.7.5 \
  "$winrun" "$work/base/launcher.exe") >"$work/launcher.out" 2>&1 &
pid=$!
wait_launcher_window 90

measure
echo "client area ${W}x${H}, scale $s/1000"
wait_modal "$prefix-crash.png" 640
echo "crash question: $prefix-crash.png"
[ ! -e "$work/data/settings.txt" ] || fail "settings.txt was written before the answer"
# "Yes, send them": 280 x 50, 70 units above the popup's bottom, after the
# window padding of 16 pixels.
# The screen may still show an earlier test's crash question until this
# launcher draws: click again until the answer is written (a click that
# comes late lands inside "What's new", harmlessly). A click whose tool run
# failed (Wine's loader has been seen to fail at a program's exit on a loaded
# machine) is tried again the same way.
for _ in $(seq 30); do
  "$winrun" "$tool" click Galvoran $(( W / 2 - $(u 320) + 16 + $(u 140) )) $(( H / 2 + $(u 165) - $(u 70) + $(u 25) )) \
    || echo "the click didn't go through; trying again"
  sleep 1
  grep -q '^crash_reports=yes' "$work/data/settings.txt" 2>/dev/null && break
done
grep -q '^crash_reports=yes' "$work/data/settings.txt" 2>/dev/null || fail "settings.txt: $(cat "$work/data/settings.txt" 2>&1)"

wait_modal "$prefix-whats-new.png" 760
amber=$(count "$prefix-whats-new.png" "$(u 760)x$(u 560)+$(( W / 2 - $(u 380) ))+$(( H / 2 - $(u 280) ))" 'rgb(255,209,61)')
echo "what's new: $prefix-whats-new.png, amber pixels $amber"
[ "$amber" -ge 30 ] || fail "What's new shows no amber version lines"
"$winrun" "$tool" click Galvoran $(( W / 2 - $(u 380) + 16 + $(u 80) )) $(( H / 2 + $(u 280) - $(u 62) + $(u 25) )) \
  || fail "couldn't click"

# The header row without a popup: the connection word in its checking
# colour, or in its offline colour once the relay probe has failed (no test
# relay runs here), and the update message in grey on the status line.
header_shown() {  # SHOT
  local dim checking offline grey
  dim=$(rgb "$1" 20 $(( H / 2 )))
  checking=$(count "$1" "$(u 300)x$(u 30)+$(u 56)+$(u 84)" 'rgb(204,191,102)')
  offline=$(count "$1" "$(u 300)x$(u 30)+$(u 56)+$(u 84)" 'rgb(242,102,89)')
  grey=$(count "$1" "$(u 500)x$(u 30)+$(u 260)+$(u 84)" 'rgb(153,161,168)')
  near "$dim" 12 15 18 12 && [ $((checking + offline)) -ge 20 ] && [ "$grey" -ge 20 ]
}
check_header() {  # SHOT
  for _ in $(seq 30); do
    sleep 1
    shoot "$1"
    header_shown "$1" && break
  done
  header_shown "$1" || fail "the header row in $1: backdrop $(rgb "$1" 20 $(( H / 2 )))"
  # The button row's green buttons end 56 units from the right edge.
  local row
  row=$(box "$1" "${W}x$(u 44)+0+$(u 40)" 'rgb(41,115,51)')
  local right=$(( $(echo "$row" | sed 's/.*x[0-9]*+\([0-9]*\)+.*/\1/') + ${row%%x*} ))
  echo "header row: $1, buttons at $row (right edge $right)"
  [ $(( right - (W - $(u 56)) )) -le 3 ] && [ $(( (W - $(u 56)) - right )) -le 3 ] || fail "the button row ends at $right"
}
check_header "$prefix-header.png"
# Game A's title on its drawn cover fits the card (x 265 to 595): drawn at
# its own size it would run from about 231 to 627. Its white pixels in the
# band of the title line:
title=$(box "$prefix-header.png" "$(u 460)x$(u 46)+$(u 200)+$(u 436)" white)
left=$(( $(u 200) + $(echo "$title" | sed 's/.*x[0-9]*+\([0-9]*\)+.*/\1/') ))
right=$(( left + ${title%%x*} ))
echo "card title from x $left to $right"
[ "$left" -ge "$(u 265)" ] && [ "$right" -le "$(u 595)" ] && [ $((right - left)) -ge "$(u 200)" ] ||
  fail "the card title spills over its card ($title)"

"$winrun" "$tool" size Galvoran 1000 800 >/dev/null || fail "couldn't resize the window"
sleep 1
measure
echo "client area ${W}x${H}, scale $s/1000"
check_header "$prefix-header-1000.png"

close_launcher
printf 'crash_reports=yes\r\nfull_screen=no\r\nframe_rate=60\r\nvsync=off\r\n' > "$work/expected.txt"
cmp -s "$work/expected.txt" "$work/data/settings.txt" || fail "settings.txt: $(od -c "$work/data/settings.txt")"
rm -rf "$work"
echo "ok"
