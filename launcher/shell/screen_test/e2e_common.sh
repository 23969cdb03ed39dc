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
# A Linux path as Wine names it.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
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
