#!/usr/bin/env bash
# picture_test.sh WINRUN HARNESS_EXE LOG MODE
# Runs the video harness under Wine and Xvfb with VOSK_PROFILE and checks
# what a user would see and what the log says:
#   picture  the window's picture holds exactly the presented colours (the
#            300x200 rectangle in the 1280x720 background), the title shows
#            the frame rate, the start and statistics lines, exit code 0;
#   resize   the client area becomes 1000x600: the swap chain follows and
#            the frame is drawn scaled to 1000x563 at (0, 18) between black bars;
#   prompt   the quit prompt opens: its overlay covers the middle of the
#            unscaled picture;
#   blank    frames without a front texture still count;
#   stall    4.5 s without frames: one report, its second line 2 s later and
#            the threads' stacks;
#   close    WM_CLOSE ends the process at once with exit code 0.
set -u
winrun=$1 harness=$2 log=$3 mode=$4
. "$(dirname "$winrun")/wine-env.sh"
gv_wine_up
fail() { echo "FAIL ($mode): $*"; [ -f "$log" ] && tail -20 "$log"; exit 1; }

seconds=7
# The picture is given more time to be taken again if a window lies over it.
[ "$mode" = picture ] && seconds=10
[ "$mode" = stall ] && seconds=12
VOSK_PROFILE=1 "$winrun" "$harness" "$seconds" "$mode" >"$log" 2>&1 &
pid=$!
for _ in $(seq 60); do
  grep -q "host render: ready" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "the harness ended before the renderer was ready"
  sleep 0.5
done
grep -q "host render: ready (0 translated shaders, 0 KB of DXIL)" "$log" || fail "no ready line"

. "$(dirname "${BASH_SOURCE[0]}")/game_window.sh"
# "count background rectangle black others" of the window's picture.
colour_counts() {
  xwd -id "$1" -silent -display "$DISPLAY" | convert xwd:- -format %c histogram:info:- |
    awk '/#2060C0/ {b = $1} /#F08010/ {r = $1} /#000000/ {k = $1} !/#2060C0|#F08010|#000000/ {o += $1}
         END {print b + 0, r + 0, k + 0, o + 0}'
}

# Another test's window can lie over this one for a moment: the picture is
# taken again, a few times, until it holds what was presented.
picture_ok() {
  read -r background rectangle black others < <(colour_counts "$1")
  others=$((others + black))
  case "$mode" in
    resize)
      # 0.78125 of the 300x200 rectangle, its edges blended with the background.
      [ "$rectangle" -ge 33000 ] && [ "$rectangle" -le 37500 ] || { why="rectangle pixels $rectangle"; return 1; }
      [ "$black" = 37000 ] || { why="black pixels $black (bars of 18 and 19 rows)"; return 1; }
      [ "$background" -ge 520000 ] || { why="background pixels $background"; return 1; }
      return 0
      ;;
    prompt)
      # The 640x200 overlay at (320, 260) over the picture, the rectangle's
      # corner under it.
      [ "$rectangle" = $((60000 - 80 * 40)) ] || { why="rectangle pixels $rectangle"; return 1; }
      [ "$others" -ge 120000 ] || { why="only $others pixels of the overlay's colours"; return 1; }
      return 0
      ;;
  esac
  [ "$rectangle" = 60000 ] || { why="rectangle pixels $rectangle"; return 1; }
  case "$mode" in
    picture)
      # The 1280-wide client area plus Wine's frame is wider than the 1280x800
      # screen: the columns past the screen's edge are not in the picture.
      [ "$background" -le 861600 ] && [ "$background" -ge $((1270 * 720 - 60000)) ] ||
        { why="background pixels $background"; return 1; }
      [ "$others" -lt 80000 ] || { why="$others pixels of other colours"; return 1; }
      ;;
  esac
}
# The window is looked up again for each picture: Wine may give the client
# area a new X window.
check_picture() {
  local wid
  for _ in $(seq 16); do
    wid=$(window_id)
    [ -n "$wid" ] && picture_ok "$wid" && return 0
    [ -n "$wid" ] || why="no window titled VOSK Zevezira 12 (recomp)"
    sleep 0.4
  done
  fail "$why"
}

case "$mode" in
  picture)
    sleep 2.5
    wid=$(window_id)
    [ -n "$wid" ] || fail "no window titled VOSK Zevezira 12 (recomp)"
    title=$(xwininfo -id "$wid" -display "$DISPLAY" | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
    [[ "$title" =~ ^VOSK\ Zevezira\ 12\ \(recomp\)\ -\ [0-9]+\ fps$ ]] || fail "title '$title'"
    check_picture
    ;;
  resize)
    for _ in $(seq 20); do grep -q "host video: swap chain 1000x600" "$log" && break; sleep 0.5; done
    grep -q "host video: swap chain 1000x600" "$log" || fail "no resize line"
    sleep 1.5
    check_picture
    grep -q "host render: scaled screen ready" "$log" || fail "no scaled screen line"
    ;;
  prompt)
    for _ in $(seq 20); do grep -q "video harness: prompt open" "$log" && break; sleep 0.5; done
    grep -q "video harness: prompt open" "$log" || fail "the prompt did not open"
    sleep 1
    check_picture
    grep -q "host render: scaled screen ready" "$log" || fail "no scaled screen line"
    ;;
esac

wait "$pid"
rc=$?
[ "$rc" = 0 ] || fail "exit status $rc: $(tail -1 "$log")"
if [ "$mode" = close ]; then
  grep -q "host video: window closed, exiting" "$log" || fail "no close line"
  grep -q "video harness: done" "$log" && fail "the frames went on after the window was closed"
  echo ok
  exit 0
fi
grep -q "video harness: done" "$log" || fail "the harness did not finish its frames"
grep -qE "host video: .+, swap chain 1280x720" "$log" || fail "no swap chain line"
grep -q "host video: vsync off, screen 0 Hz" "$log" || fail "no vsync line"
grep -qE "host video: [1-9][0-9]* frames presented in the last second" "$log" || fail "no 5-s line"
case "$mode" in
  picture | blank | prompt)
    [ "$(grep -c 'host render: [0-9]* fps, ' "$log")" -ge 4 ] || fail "fewer than 4 statistics lines"
    grep -q "host video: no frame for" "$log" && fail "a stall was reported"
    ;;
  stall)
    [ "$(grep -c "host video: no frame for [0-9]* ms; renderer phase 'idle'; device removed reason 00000000; ring read 0 write 0" "$log")" = 1 ] ||
      fail "not one stall report"
    [ "$(grep -c "host video: 2 s later, ring read 0 write 0" "$log")" = 1 ] || fail "not one second line"
    grep -q "thread 'window'" "$log" || fail "no stack dump"
    first=$(grep -n "no frame for" "$log" | head -1 | cut -d: -f1)
    stall=$(grep -n "video harness: stalling" "$log" | head -1 | cut -d: -f1)
    [ "$first" -gt "$stall" ] || fail "reported before the stall"
    ;;
esac
echo ok
