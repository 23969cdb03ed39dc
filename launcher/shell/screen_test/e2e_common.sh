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
# Starts a test relay with the fixture script $1 for the rest of the script:
# its address in $relay; it is stopped when the script ends. (The port file
# lies outside $work, which fail removes.)
start_test_relay() {
  test_relay_fixture=$1
  test_relay_port_file=$(mktemp -u "${TMPDIR:-/tmp}/gv_relay.XXXXXX")
  bash "$test_relay_fixture" start "$test_relay_port_file" || fail "the test relay didn't start"
  relay="http://127.0.0.1:$(head -1 "$test_relay_port_file")"
  trap 'bash "$test_relay_fixture" stop "$test_relay_port_file"; rm -f "$test_relay_port_file.log"' EXIT
}
# relay_call PATH [BODY]: a GET, or with a body a POST, to $relay; the answer
# body (of an error status too) on stdout.
relay_call() {
  python3 - "$relay$1" "${2-}" "$#" <<'PY'
import sys, urllib.error, urllib.request
url, body, argc = sys.argv[1], sys.argv[2], int(sys.argv[3])
try:
    answer = urllib.request.urlopen(url, data=body.encode() if argc > 1 else None, timeout=30).read()
except urllib.error.HTTPError as e:
    answer = e.read()
sys.stdout.write(answer.decode("utf-8", "replace"))
PY
}
relay_get() { relay_call "$1"; }
relay_post() { relay_call "$1" "$2"; }
# make_relay_account EMAIL USERNAME PASSWORD: an account on the test relay,
# made the way the launcher signs up (the password key from the relay's own
# independent implementation).
make_relay_account() {
  local key
  key=$(relay_call /_test/pbkdf2 "$(printf 'email: %s\npassword: %s\n' "$1" "$3")")
  [ ${#key} = 64 ] || fail "no password key from the relay: $key"
  relay_call /account/signup "$(printf 'email: %s\nusername: %s\nkey: %s\n' "$1" "$2" "$key")" |
    grep -q '^token: ' || fail "the relay didn't make the account $1"
}
