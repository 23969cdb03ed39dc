# Sourced by the launcher's end-to-end scripts once they have set $winrun
# (tools/winrun) and $tool (the window tool): the Wine environment, a
# temporary work folder, the launcher's process id once started, and fail,
# which shows the launcher's output, closes its window and ends the test.
. "$(dirname "$winrun")/wine-env.sh"
work=$(mktemp -d)
pid=
fail() {
  echo "FAIL: $*"
  [ -f "$work/launcher.out" ] && cat "$work/launcher.out"
  [ -n "$pid" ] && "$winrun" "$tool" close Galvoran >/dev/null 2>&1
  rm -rf "$work"
  exit 1
}
# The install folder $work/base with launcher.exe and SDL2.dll, and an empty
# data folder $work/data.
install_launcher() {
  mkdir -p "$work/base" "$work/data"
  cp "$launcher" "$work/base/launcher.exe"
  cp "$(dirname "$launcher")/SDL2.dll" "$work/base/"
}
# A Linux path as Wine names it.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# Waits up to $1 seconds for the launcher's window (the launcher started in
# the background as $pid); fails at once, with its output, when the launcher
# ends before showing it.
wait_launcher_window() {
  local end=$((SECONDS + $1))
  while [ $SECONDS -lt "$end" ]; do
    "$winrun" "$tool" wait Galvoran 2 >/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the launcher ended before its window appeared"; }
  done
  fail "no window titled Galvoran appeared"
}
# Closes the launcher's window with WM_CLOSE and checks that the launcher
# ends within a minute with exit code 0.
close_launcher() {
  "$winrun" "$tool" close Galvoran >/dev/null || fail "couldn't post WM_CLOSE"
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the launcher didn't end after WM_CLOSE"
  wait "$pid"
  local rc=$?
  pid=
  [ $rc = 0 ] || fail "exit code: $(tail -1 "$work/launcher.out")"
}
# Starts the launcher from the install folder $base with its data folder $1
# and autoplay, and waits up to $2 seconds for the stand-in host to write its
# record ($work/record.txt): the game was started.
autoplay_launcher() {
  local data=$1 seconds=$2
  local hooks=(LAUNCHER_DATA="$(winpath "$data")" LAUNCHER_NO_INPUT=1 LAUNCHER_AUTOPLAY=1
               GV_STANDIN_RECORD="$(winpath "$work/record.txt")")
  (cd "$base" && exec env "${hooks[@]}" "$winrun" "$base/launcher.exe") >"$work/launcher.out" 2>&1 &
  pid=$!
  for _ in $(seq "$seconds"); do
    [ -s "$work/record.txt" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    sleep 1
  done
  [ -s "$work/record.txt" ] || fail "the game was never started"
  sleep 1
}
# Starts a test relay through relay_fixture.sh ($1) for the rest of the
# script, which stops it on exit: $relay is its address; relay_get PATH and
# relay_post PATH BODY print the answer's body. The port file lies outside
# $work, which fail removes.
start_test_relay() {
  relay_port_file=$(mktemp -u "${TMPDIR:-/tmp}/gv_relay.XXXXXX")
  relay_fixture=$1
  bash "$relay_fixture" start "$relay_port_file" || fail "the test relay didn't start"
  relay="http://127.0.0.1:$(head -1 "$relay_port_file")"
  trap 'bash "$relay_fixture" stop "$relay_port_file"; rm -f "$relay_port_file.log"' EXIT
}
relay_get() {
  python3 -c 'import sys,urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1], timeout=10).read().decode())' \
    "$relay$1"
}
relay_post() {
  python3 -c 'import sys,urllib.request
sys.stdout.write(urllib.request.urlopen(sys.argv[1], data=sys.argv[2].encode(), timeout=30).read().decode())' \
    "$relay$1" "$2"
}
