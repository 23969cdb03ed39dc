#!/usr/bin/env bash
# account_signup_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE RELAY_FIXTURE SHOT_PREFIX
# Signing up through "Your account" as a user does it, under Wine and Xvfb
# against a test relay, with a save of game A on this PC: LAUNCHER_OPEN=signup
# opens the form (screenshot SHOT_PREFIX-form.png); the e-mail, username and
# both passwords are typed through the window tool with Tab between them and
# Enter sends the form. The relay sees "/account/signup" with the typed
# e-mail and username and the key of the typed password; the footer turns
# green ("Signed in as ...") and the header's two account buttons become one
# with the name (screenshot SHOT_PREFIX-signed-in.png, taken under "Cloud
# saves", which follows at once); a click on "Yes, keep them" writes "on=yes"
# to the account's state file and the save is uploaded.
set -u
winrun=$1 launcher=$2 tool=$3 fixture=$4 prefix=$5
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/screen_pixels.sh"

start_test_relay "$fixture"

email=kai@example.com username=KaiDoe7 password='Secret1!'
install_launcher
printf 'crash_reports=no\r\nfull_screen=no\r\nframe_rate=60\r\nvsync=off\r\nseen_version=0.7.7\r\n' \
  > "$work/data/settings.txt"
# This PC's profile and one career save of game A, in the shared folder
# (the data folder's parent).
xuid=E000AAAA00000001
mkdir -p "$work/profiles/$xuid" "$work/content/$xuid/5A55094E/00000001/career"
printf '# Local profile shared by recompiled Xbox 360 games. The gamertag may be edited (15 characters).\nxuid=%s\ngamertag=Tester\n' \
  "$xuid" > "$work/profiles/$xuid/profile.ini"
printf 'career on this PC' > "$work/content/$xuid/5A55094E/00000001/career/career.sav"

(cd "$work/base" && exec env LAUNCHER_DATA="$(winpath "$work/data")" LAUNCHER_RELAY="$relay" LAUNCHER_OPEN=signup \
  "$winrun" "$work/base/launcher.exe") >"$work/launcher.out" 2>&1 &
pid=$!
wait_launcher_window 90
measure
echo "client area ${W}x${H}, scale $s/1000"

# Green-dominated pixels (text or buttons, dimmed or not) in a region, and
# their bounding box.
greens() { convert "$1" -crop "$2" +repage -fx '(g-r>0.12 && g-b>0.12)?1:0' -format '%[fx:int(mean*w*h+0.5)]' info:; }
green_box() { convert "$1" -crop "$2" +repage -fx '(g-r>0.12 && g-b>0.12)?1:0' -format '%@' info:; }
box_left() { echo "$1" | sed 's/.*x[0-9]*+\([0-9]*\)+.*/\1/'; }
header_band="${W}x$(u 30)+0+$(u 45)"
footer_band="$(u 700)x$(u 34)+$(u 50)+$(( H - $(u 48) ))"

wait_modal "$prefix-form.png" 660
before=$(green_box "$prefix-form.png" "$header_band")
echo "sign-up form: $prefix-form.png, header buttons $before"
[ "$(greens "$prefix-form.png" "$footer_band")" -lt 20 ] || fail "the footer is green before the sign-up"

# The e-mail entry has the focus; Tab leads to the next entry each time.
sleep 1
"$winrun" "$tool" type Galvoran "$email" || fail "couldn't type"
for text in "$username" "$password" "$password"; do
  sleep 0.5
  "$winrun" "$tool" key Galvoran Tab || fail "couldn't press Tab"
  sleep 0.5
  "$winrun" "$tool" type Galvoran "$text" || fail "couldn't type"
done
sleep 1
"$winrun" "$tool" key Galvoran Enter || fail "couldn't press Enter"

for _ in $(seq 60); do
  relay_get /_test/log | grep -q '^POST /account/signup$' && break
  kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
  sleep 1
done
body=$(relay_get "/_test/last_body?path=/account/signup") || fail "the relay saw no sign-up"
key=$(relay_post /_test/pbkdf2 "$(printf 'email: %s\npassword: %s\n' "$email" "$password")")
[ "$body" = "$(printf 'email: %s\nusername: %s\nkey: %s' "$email" "$username" "$key")" ] ||
  fail "sign-up body: $body"

# "Cloud saves" follows the closed account screen at once.
wait_modal "$prefix-signed-in.png" 660
after=$(green_box "$prefix-signed-in.png" "$header_band")
footer=$(greens "$prefix-signed-in.png" "$footer_band")
echo "signed in: $prefix-signed-in.png, header buttons $after, green footer pixels $footer"
[ "$footer" -ge 40 ] || fail "the footer isn't green after the sign-up"
# One account button with the short name instead of "Sign up" and "Sign in".
[ $(( $(box_left "$after") - $(box_left "$before") )) -ge "$(u 60)" ] ||
  fail "the header's account buttons didn't change ($before, then $after)"
[ -e "$work/data/cloud-kaidoe7.txt" ] && fail "cloud-kaidoe7.txt was written before the answer"

# "Yes, keep them": 280 x 50, 70 units above the bottom of the 660 x 400
# popup, after its padding of 16 pixels.
for _ in $(seq 20); do
  "$winrun" "$tool" click Galvoran $(( W / 2 - $(u 330) + 16 + $(u 140) )) $(( H / 2 + $(u 200) - $(u 70) + $(u 25) )) ||
    echo "the click didn't go through; trying again"
  sleep 1
  grep -q '^on=yes' "$work/data/cloud-kaidoe7.txt" 2>/dev/null && break
done
grep -qx 'on=yes' "$work/data/cloud-kaidoe7.txt" 2>/dev/null || fail "cloud-kaidoe7.txt: $(cat "$work/data/cloud-kaidoe7.txt" 2>&1)"

for _ in $(seq 90); do
  relay_get /_test/log | grep -q '^PUT /cloud/save$' && break
  kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
  sleep 1
done
relay_get /_test/log | grep -q '^PUT /cloud/save$' || fail "the save wasn't uploaded: $(relay_get /_test/log)"
close_launcher
rm -rf "$work"
echo ok
