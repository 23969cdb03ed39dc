#!/usr/bin/env bash
# cloud_conflict_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE RELAY_FIXTURE SHOT_PNG
# Two PCs, one account, one save, under Wine and Xvfb against a test relay:
# two launchers run one after the other from one install folder, each with a
# data folder (and so a shared folder) of its own. A signs up with a career
# save and uploads it; B signs in and downloads it. Then each changes it: A's
# next start uploads its version; B's next start shows "Which save?"
# (screenshot SHOT_PNG) and leaves B's version alone; a start of B with
# LAUNCHER_TEST_CONFLICT=c takes the cloud's: A's version is installed and
# B's own is kept in B's cloud_backups.
set -u
winrun=$1 launcher=$2 tool=$3 fixture=$4 shot=$5
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/screen_pixels.sh"

start_test_relay "$fixture"
uploads() { relay_get /_test/log | grep -c '^PUT /cloud/save$'; }

install_launcher
key=5A55094E/00000001/career
xuid_a=E000AAAA00000001
for pc in a b; do
  mkdir -p "$work/$pc/launcher"
  printf 'crash_reports=no\r\nfull_screen=no\r\nframe_rate=60\r\nvsync=off\r\nseen_version=0.7.7\r\n' \
    > "$work/$pc/launcher/settings.txt"
done
mkdir -p "$work/a/profiles/$xuid_a" "$work/a/content/$xuid_a/$key"
printf '# Local profile shared by recompiled Xbox 360 games. The gamertag may be edited (15 characters).\nxuid=%s\ngamertag=Tester\n' \
  "$xuid_a" > "$work/a/profiles/$xuid_a/profile.ini"
save_a="$work/a/content/$xuid_a/$key/career.sav"
printf 'career v1' > "$save_a"

start_pc() {  # PC HOOKS...: the launcher with that PC's data folder
  local pc=$1
  shift
  (cd "$work/base" && exec env LAUNCHER_DATA="$(winpath "$work/$pc/launcher")" LAUNCHER_RELAY="$relay" \
     LAUNCHER_NO_INPUT=1 "$@" "$winrun" "$work/base/launcher.exe") >"$work/launcher.out" 2>&1 &
  pid=$!
  wait_launcher_window 90
}
wait_for() {  # WHAT SECONDS COMMAND...: until the command succeeds
  local what=$1 seconds=$2
  shift 2
  for _ in $(seq "$seconds"); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    sleep 1
  done
  fail "$what"
}
uploads_are() { [ "$(uploads)" = "$1" ]; }
# B's save, in whatever XUID folder B's first pass made.
save_b() { compgen -G "$work/b/content/E000*/$key/career.sav" | head -1; }
save_b_is() { local f; f=$(save_b) && [ -n "$f" ] && [ "$(cat "$f")" = "$1" ]; }

# A signs up with cloud saves on and uploads; B signs in and downloads.
start_pc a "LAUNCHER_TEST_ACCOUNT=kai@example.com|KaiDoe7|Secret1!" LAUNCHER_TEST_CLOUD=y
wait_for "A didn't upload its save" 150 uploads_are 1
close_launcher
start_pc b "LAUNCHER_TEST_ACCOUNT=kai@example.com||Secret1!" LAUNCHER_TEST_CLOUD=y
wait_for "B didn't download the save" 150 save_b_is 'career v1'
close_launcher
[ "$(save_b)" != "$work/b/content/$xuid_a/$key/career.sav" ] || fail "B took A's profile"

# Both change it; A's next start uploads its version.
printf 'career A2' > "$save_a"
save_b_file=$(save_b)
printf 'career B2' > "$save_b_file"
start_pc a
wait_for "A's next start didn't upload" 150 uploads_are 2
close_launcher

# B's next start asks which save to keep and changes nothing meanwhile.
start_pc b
measure
wait_modal "$shot" 720
# Its title bar (the active title colour) spans 720 units.
bar=$(box "$shot" "${W}x$(u 30)+0+$(( H / 2 - $(u 200) ))" 'rgb(31,77,36)')
echo "which save: $shot, title bar $bar"
[ $(( ${bar%%x*} - $(u 720) )) -le 3 ] && [ $(( $(u 720) - ${bar%%x*} )) -le 3 ] || fail "the popup isn't 720 units wide ($bar)"
[ "$(cat "$save_b_file")" = 'career B2' ] || fail "B's save changed while the question was open"
[ "$(uploads)" = 2 ] || fail "B uploaded before choosing"
close_launcher

# B takes the cloud's version: A's, with B's own kept in cloud_backups.
start_pc b LAUNCHER_TEST_CONFLICT=c
wait_for "B didn't install the cloud's version" 150 save_b_is 'career A2'
close_launcher
kept=$(grep -rlx 'career B2' "$work/b/launcher/cloud_backups" 2>/dev/null | head -1)
[ -n "$kept" ] || fail "B's version isn't in cloud_backups: $(find "$work/b/launcher" | head -40)"
echo "B's version kept in ${kept#$work/}"
rm -rf "$work"
echo ok
