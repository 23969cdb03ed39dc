#!/usr/bin/env bash
# game_run_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE STANDIN_HOST_EXE SHOT_PNG MODE
# Plays a game from the launcher under Wine and Xvfb: an install folder with
# launcher.exe and game A's folder (base\vosk12 with its "game" folder and the
# stand-in host as vosk12.exe); LAUNCHER_AUTOPLAY presses Play on the first
# frame, the stand-in records how it was started, writes a log, waits a
# little and ends with the mode's exit code. Then the test looks at the
# record, the crash report, the play-time file and the card's status.
# MODE clean: exit code 0; the launcher's own VOSK_FULLSCREEN never reaches
#   the game; status "Ready" (normal colour), no report.
# MODE crash: exit code C0000005 with the settings full screen, 30 frames and
#   adaptive vsync; a crash report with the end of both logs and the crash
#   status in the warning colour.
#   The test relay runs, and with crash_reports=no the report stays pending:
#   the relay gets no report.
# MODE crash-sent: the same crash with crash_reports=yes: the report
#   reaches the test relay with its bytes unchanged and moves to "sent".
# MODE fake-exit: no game folder at all and LAUNCHER_FAKE_EXIT=1 without
#   the autoplay hook: on the first frame game A's card shows the crash status
#   and a report is written, but no game starts and no play time is booked.
set -u
winrun=$1 launcher=$2 tool=$3 standin=$4 shot=$5 mode=$6
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
has_line() { grep -qxF -- "$2" <(tr -d '\r' < "$1") || fail "$(basename "$1") lacks the line '$2': $(cat "$1")"; }
lacks() { ! grep -q -- "$2" "$1" || fail "$(basename "$1") holds '$2': $(cat "$1")"; }

base=$work/base game=$work/base/vosk12 data=$work/data
relay_port_file=$work/relay.port
relay_fixture=$(dirname "${BASH_SOURCE[0]}")/../../../tests/support/relay_fixture.sh
relay_port=
relay() {  # PATH [DATA]: a control request to the test relay; its answer on stdout
  python3 -c 'import sys, urllib.request
data = sys.argv[2].encode() if len(sys.argv) > 2 else None
sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1], data=data, timeout=10).read())' \
    "http://127.0.0.1:$relay_port/_test/$1" "${@:2}"
}
stop_relay() { [ -n "$relay_port" ] && relay quit x >/dev/null 2>&1; relay_port=; }
mkdir -p "$base" "$data"
[ "$mode" = fake-exit ] || mkdir -p "$game/game"
cp "$launcher" "$base/launcher.exe"
cp "$(dirname "$launcher")/SDL2.dll" "$base/"
if [ "$mode" != fake-exit ]; then
  cp "$standin" "$game/vosk12.exe"
  echo disc > "$game/game/default.xex"
  echo stale > "$game/vkd3d.log"
fi

hooks=(LAUNCHER_DATA="$(winpath "$data")" LAUNCHER_NO_INPUT=1 LAUNCHER_AUTOPLAY=1
       GV_STANDIN_LOG_LINES=250 GV_STANDIN_SLEEP_MS=2500)
if [ "$mode" = fake-exit ]; then
  hooks=(LAUNCHER_DATA="$(winpath "$data")" LAUNCHER_NO_INPUT=1 LAUNCHER_FAKE_EXIT=1)
elif [ "$mode" = crash ] || [ "$mode" = crash-sent ]; then
  send=no
  [ "$mode" = crash-sent ] && send=yes
  printf 'crash_reports=%s\r\nfull_screen=yes\r\nframe_rate=30\r\nvsync=adaptive\r\n' "$send" > "$data/settings.txt"
  bash "$relay_fixture" start "$relay_port_file" || fail "the test relay didn't start"
  relay_port=$(head -1 "$relay_port_file")
  trap stop_relay EXIT
  hooks+=(GV_STANDIN_EXIT=C0000005 LAUNCHER_RELAY="http://127.0.0.1:$relay_port")
else
  printf 'crash_reports=no\r\nfull_screen=no\r\nframe_rate=60\r\nvsync=off\r\n' > "$data/settings.txt"
  hooks+=(GV_STANDIN_EXIT=0 VOSK_FULLSCREEN=1 VOSK_VSYNC=on)
fi
(cd "$base" && exec env "${hooks[@]}" "$winrun" "$base/launcher.exe") >"$work/launcher.out" 2>&1 &
pid=$!

wait_launcher_window 90
check_report() {  # REPORT EXIT_CODE
  case "$(basename "$1")" in crash-[0-9]*-[0-9]*.txt) ;; *) fail "report name $(basename "$1")";; esac
  has_line "$1" "kind: crash"
  has_line "$1" "game: VOSK Zevezira 12"
  has_line "$1" "exit code: $2"
}
check_fake_exit() {
  for _ in $(seq 60); do
    compgen -G "$data/reports/pending/crash-*.txt" >/dev/null && break
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    sleep 1
  done
  reports=("$data"/reports/pending/*.txt)
  [ ${#reports[@]} = 1 ] && [ -f "${reports[0]}" ] || fail "expected one crash report"
  check_report "${reports[0]}" 00000001
  [ ! -e "$data/playtime.txt" ] || fail "a faked end booked play time"
  [ ! -e "$game" ] || fail "the game folder appeared"
}

check_game_run() {
  # The game ends about 2.5 s after its start; the launcher books the play
  # time when it notices the end.
  for _ in $(seq 120); do
    [ -f "$data/playtime.txt" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    sleep 1
  done
  [ -f "$game/standin_record.txt" ] || fail "the game was never started"
  [ -f "$data/playtime.txt" ] || fail "no play time was booked"

  record=$game/standin_record.txt
  echo "--- record"; cat "$record"
  has_line "$record" "command line: \"$(winpath "$game")\\vosk12.exe\""
  has_line "$record" "working folder: $(winpath "$game")"
  grep -qE '^parent: [0-9]+ launcher\.exe' "$record" || fail "the game's parent isn't the launcher"
  has_line "$record" "VKD3D_DEBUG=warn"
  has_line "$record" "VKD3D_LOG_FILE=$(winpath "$game")\\vkd3d.log"
  if [ "$mode" != clean ]; then
    has_line "$record" "VOSK_FULLSCREEN=1"
    has_line "$record" "VOSK_FRAMERATE=30"
    has_line "$record" "VOSK_VSYNC=adaptive"
  else
    lacks "$record" "^VOSK_"
  fi

  seconds=$(sed -n 's/^vosk12=\([0-9]*\).*/\1/p' "$data/playtime.txt")
  echo "play time: ${seconds}s"
  [ -n "$seconds" ] && [ "$seconds" -ge 2 ] && [ "$seconds" -le 60 ] || fail "playtime.txt: $(cat "$data/playtime.txt")"

  if [ "$mode" = crash-sent ]; then
    # The sender is woken when the report is written; its pass may already run.
    for _ in $(seq 90); do
      compgen -G "$data/reports/sent/crash-*.txt" >/dev/null && break
      sleep 1
    done
    reports=("$data"/reports/sent/*.txt)
  else
    reports=("$data"/reports/pending/*.txt)
  fi
  if [ "$mode" != clean ]; then
    [ ${#reports[@]} = 1 ] && [ -f "${reports[0]}" ] || fail "expected one crash report ($mode)"
    report=${reports[0]}
    check_report "$report" C0000005
    has_line "$report" "--- end of the game's log"
    has_line "$report" "[00:00:01] log line 250"
    lacks "$report" "log line 50\$"
    has_line "$report" "--- end of vkd3d-proton's log (graphics on Linux)"
    has_line "$report" "vkd3d line 2"
    lacks "$report" "stale"
    kept=$data/reports/logs/$(basename "$report" .txt).log
    [ -f "$kept" ] || fail "the host's log wasn't kept beside the report"
    if [ "$mode" = crash-sent ]; then
      relay "body?path=/report&index=0" > "$work/received.txt"
      cmp -s "$report" "$work/received.txt" || fail "the relay got other bytes than the report"
      [ ! -e "$data/reports/pending/$(basename "$report")" ] || fail "the sent report is still pending"
    else
      sleep 2  # a pass that would send it has had its chance
      [ "$(relay "count?path=/report")" = 0 ] || fail "a report went out with crash_reports=no"
    fi
  else
    [ ! -e "${reports[0]}" ] || fail "a clean end wrote a report"
  fi
}

if [ "$mode" = fake-exit ]; then check_fake_exit; else check_game_run; fi

# The window comes back after the game: the card's status line (below the
# Play button of the left card) in the warning colour only after a crash
# (real or faked).
warm=0
for _ in $(seq 30); do
  sleep 1
  xwd -root -display "$DISPLAY" | convert xwd:- "$shot" || fail "no screenshot"
  warm=$(convert "$shot" -crop 340x40+265+688 +repage -fuzz 12% -fill '#00ff00' -opaque 'rgb(255,140,115)' \
         -fill black +opaque '#00ff00' -format '%[fx:int(mean.g*w*h+0.5)]' info:)
  grey=$(convert "$shot" -crop 340x40+265+688 +repage -fuzz 12% -fill '#00ff00' -opaque 'rgb(191,199,204)' \
         -fill black +opaque '#00ff00' -format '%[fx:int(mean.g*w*h+0.5)]' info:)
  if [ "$mode" = clean ]; then [ "$grey" -ge 20 ] && break; else [ "$warm" -ge 20 ] && break; fi
done
echo "screenshot: $shot, status pixels: warning $warm, normal $grey"
if [ "$mode" = clean ]; then
  [ "$grey" -ge 20 ] && [ "$warm" -lt 5 ] || fail "the Ready status isn't shown in the normal colour"
else
  [ "$warm" -ge 20 ] || fail "the crash status isn't shown in the warning colour"
fi

close_launcher
rm -rf "$work"
echo "ok"
