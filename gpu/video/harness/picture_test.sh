#!/usr/bin/env bash
# picture_test.sh WINRUN HARNESS_EXE LOG
# Runs the video harness under Wine and Xvfb for 7 seconds with VOSK_PROFILE,
# takes a picture of its window once frames are shown and checks that it
# holds exactly the presented colours: the 300x200 rectangle in the
# 1280x720 background. Then checks the title with the frame rate, the log
# lines of the start and of the statistics, and exit code 0.
set -u
winrun=$1 harness=$2 log=$3
. "$(dirname "$winrun")/wine-env.sh"
gv_wine_up
fail() { echo "FAIL: $*"; [ -f "$log" ] && tail -20 "$log"; exit 1; }

VOSK_PROFILE=1 "$winrun" "$harness" 7 >"$log" 2>&1 &
pid=$!
for _ in $(seq 60); do
  grep -q "host render: ready" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "the harness ended before the renderer was ready"
  sleep 0.5
done
grep -q "host render: ready (0 translated shaders, 0 KB of DXIL)" "$log" || fail "no ready line"
sleep 2.5
wid=$(xwininfo -root -tree -display "$DISPLAY" | grep '"VOSK Zevezira 12 (recomp)' | awk '{print $1}' | head -1)
[ -n "$wid" ] || fail "no window titled VOSK Zevezira 12 (recomp)"
title=$(xwininfo -id "$wid" -display "$DISPLAY" | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
[[ "$title" =~ ^VOSK\ Zevezira\ 12\ \(recomp\)\ -\ [0-9]+\ fps$ ]] || fail "title '$title'"
# Colour counts of the window's picture (Wine may draw a frame around the
# client area: other colours are not counted).
counts=$(xwd -id "$wid" -silent -display "$DISPLAY" | convert xwd:- -format %c histogram:info:-)
background=$(printf '%s\n' "$counts" | grep -i '#2060C0' | awk '{print $1}' | tr -d :)
rectangle=$(printf '%s\n' "$counts" | grep -i '#F08010' | awk '{print $1}' | tr -d :)
[ "${rectangle:-0}" = 60000 ] || fail "rectangle pixels ${rectangle:-0}: $counts"
# The 1280-wide client area plus Wine's frame is wider than the 1280x800
# screen: the columns past the screen's edge are not in the picture.
[ "${background:-0}" -le 861600 ] && [ "${background:-0}" -ge $((1270 * 720 - 60000)) ] ||
  fail "background pixels ${background:-0}: $counts"
# Nothing else of the client area: the rest of the picture is the frame.
others=$(printf '%s\n' "$counts" | grep -vi '#2060C0\|#F08010' | awk '{s += $1} END {print s + 0}')
[ "$others" -lt 80000 ] || fail "$others pixels of other colours: $counts"
wait "$pid"
rc=$?
[ "$rc" = 0 ] || fail "exit status $rc: $(tail -1 "$log")"
grep -q "video harness: done" "$log" || fail "the harness did not finish its frames"
grep -qE "host video: .+, swap chain 1280x720" "$log" || fail "no swap chain line"
grep -q "host video: vsync off, screen 0 Hz" "$log" || fail "no vsync line"
[ "$(grep -c 'host render: [0-9]* fps, ' "$log")" -ge 4 ] || fail "fewer than 4 statistics lines"
grep -qE "host video: [0-9]+ frames presented in the last second" "$log" || fail "no 5-s line"
echo ok
