#!/usr/bin/env bash
# account_start_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE RELAY_FIXTURE
# The launcher against a test relay under Wine and Xvfb: the first start with
# LAUNCHER_TEST_ACCOUNT signs up (the relay sees the sign-up, account.txt and
# session.bin appear, the token is not in session.bin in the clear); a second
# start without the hook restores the session from the files and checks it
# with "/account/me" without signing in again.
set -u
winrun=$1 launcher=$2 tool=$3 fixture=$4
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../shell/screen_test" && pwd)/e2e_common.sh"

start_test_relay "$fixture"
# The account requests the relay has seen (other launcher requests left out).
account_log() { relay_get /_test/log | grep ' /account/' || true; }
wait_account_log() {
  for _ in $(seq "$2"); do
    [ "$(account_log)" = "$1" ] && return 0
    sleep 1
  done
  fail "the relay saw \"$(account_log)\", not \"$1\""
}

mkdir -p "$work/base" "$work/data"
cp "$launcher" "$work/base/launcher.exe"
cp "$(dirname "$launcher")/SDL2.dll" "$work/base/"

start_launcher() {
  (cd "$work/base" && exec env LAUNCHER_DATA="$(winpath "$work/data")" LAUNCHER_NO_INPUT=1 \
     LAUNCHER_RELAY="$relay" "$@" "$winrun" "$work/base/launcher.exe") >"$work/launcher.out" 2>&1 &
  pid=$!
  wait_launcher_window 90
}

start_launcher "LAUNCHER_TEST_ACCOUNT=Kai@Example.com|kaidoe|Secret1!"
wait_account_log "POST /account/signup" 60
for _ in $(seq 30); do
  [ -s "$work/data/session.bin" ] && [ -s "$work/data/account.txt" ] && break
  sleep 1
done
[ -s "$work/data/session.bin" ] || fail "no session.bin after the sign-up"
[ "$(cat "$work/data/account.txt")" = "$(printf 'username=kaidoe\r\nrole=player\r')" ] ||
  fail "account.txt holds: $(od -c "$work/data/account.txt")"
relay_get /_test/accounts | grep -q '^account: kai@example.com kaidoe player ' || fail "the relay has no such account"
body=$(relay_get "/_test/last_body?path=/account/signup")
case $body in "email: kai@example.com"*) ;; *) fail "sign-up body: $body" ;; esac
case $body in *Secret1*) fail "the password itself went to the relay" ;; esac
close_launcher

# The token isn't kept in the clear: whatever token the relay gave, the file
# doesn't hold 64 hex digits in a row.
grep -aqE '[0-9a-f]{64}' "$work/data/session.bin" && fail "session.bin holds a token in the clear"

start_launcher
wait_account_log "$(printf 'POST /account/signup\nPOST /account/me')" 60
sleep 2
[ "$(account_log)" = "$(printf 'POST /account/signup\nPOST /account/me')" ] ||
  fail "the second start sent: $(account_log)"
[ -s "$work/data/session.bin" ] || fail "the session check removed session.bin"
close_launcher
rm -rf "$work"
echo ok
