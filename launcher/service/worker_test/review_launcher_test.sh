#!/usr/bin/env bash
# review_launcher_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE RELAY_FIXTURE
# The launcher against a test relay under Wine and Xvfb: with an account on
# the relay, LAUNCHER_TEST_ACCOUNT signs in and LAUNCHER_TEST_REVIEW then
# publishes the hook's text as a 4-star review of game A; the relay keeps it
# under the signed-in account, so the token sent was the session's.
set -u
winrun=$1 launcher=$2 tool=$3 fixture=$4
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../shell/screen_test" && pwd)/e2e_common.sh"

start_test_relay "$fixture"

# The account exists before the launcher starts, so the hook signs in.
make_relay_account kai@example.com kaidoe 'Secret1!'

install_launcher
text='Worth every minute: the line play is great.'
(cd "$work/base" && exec env LAUNCHER_DATA="$(winpath "$work/data")" LAUNCHER_NO_INPUT=1 LAUNCHER_RELAY="$relay" \
   "LAUNCHER_TEST_ACCOUNT=kai@example.com||Secret1!" "LAUNCHER_TEST_REVIEW=$text" \
   "$winrun" "$work/base/launcher.exe") >"$work/launcher.out" 2>&1 &
pid=$!
wait_launcher_window 90

for _ in $(seq 60); do
  [ "$(relay_call '/_test/count?path=/review')" -ge 1 ] 2>/dev/null && break
  sleep 1
done
log=$(relay_call /_test/log)
grep -qx 'POST /account/signin' <<<"$log" || fail "no sign-in; the relay saw: $log"
grep -qx 'POST /review' <<<"$log" || fail "no review was published; the relay saw: $log"
body=$(relay_call '/_test/last_body?path=/review')
expected=$(printf 'kind: review\ngame: vosk12\nstars: 4\nminutes: 0\ntoken: ')
[ "${body:0:${#expected}}" = "$expected" ] || fail "review body: $body"
case $body in *$'\nlauncher: 0.7.7\n\n'"$text") ;; *) fail "review body: $body" ;; esac
# Only the signed-in session's token gets a review kept under kaidoe.
for _ in $(seq 30); do
  list=$(relay_call '/reviews?game=vosk12')
  grep -q '^review 4 [A-Za-z]* 0 [0-9]* player kaidoe$' <<<"$list" && break
  sleep 1
done
grep -q '^review 4 [A-Za-z]* 0 [0-9]* player kaidoe$' <<<"$list" || fail "the relay lists: $list"
grep -qx "> $text" <<<"$list" || fail "the relay lists: $list"
close_launcher
# The hook publishes once.
[ "$(relay_call '/_test/count?path=/review')" = 1 ] || fail "the review went out more than once"
rm -rf "$work"
echo ok
