#!/usr/bin/env bash
# reviews_addons_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE RELAY_FIXTURE SHOT_PNG MODE
# The reviews and Addons screens as LAUNCHER_OPEN shows them under Wine and
# Xvfb, with settings that ask nothing at start and 59 minutes of game A
# played (playtime.txt):
# MODE review: the review form: five empty stars, none chosen.
# MODE list: the list of game A while the test relay holds every reviews
#   request: the summary's empty stars and its short grey "Reading the
#   reviews...", and the grey hint of the button row.
# MODE filled: the list of game A with two reviews from the test relay (one
#   by an owner, texts with "%" in them drawn as they are), signed in as the
#   author of the other: the filled stars of the summary and the reviews.
# MODE addons: with LAUNCHER_ADDONS_TAB, the "Discs" tab of a launcher whose
#   game A isn't set up: the amber line and three "Not found yet." in dark grey.
set -u
winrun=$1 launcher=$2 tool=$3 fixture=$4 shot=$5 mode=$6
. "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/screen_pixels.sh"

install_launcher
printf 'crash_reports=no\r\nfull_screen=no\r\nframe_rate=60\r\nvsync=off\r\nseen_version=0.7.7\r\n' \
  > "$work/data/settings.txt"
printf 'vosk12=3540\r\n' > "$work/data/playtime.txt"
hooks=(LAUNCHER_DATA="$(winpath "$work/data")" LAUNCHER_NO_INPUT=1)
case $mode in
  review) hooks+=(LAUNCHER_OPEN=review) width=900 ;;
  list)
    start_test_relay "$fixture"
    relay_call /_test/fault "$(printf 'path: /reviews\nkind: hang\ncount: 20\n')" >/dev/null
    hooks+=(LAUNCHER_OPEN=list LAUNCHER_RELAY="$relay") width=900 ;;
  filled)
    start_test_relay "$fixture"
    make_relay_account kai@example.com kaidoe 'Secret1!'
    answer=$(printf '%s\n' 'reviews 2 4.5' 'review 5 Veteran 300 7 owner Zdena Novak' \
      "> Best season mode I've played." '> The line play is great.' 'review 4 Rookie 75 8 player kaidoe' \
      '> Solid, and 100% of the menus work: %s %n %d.' | python3 -c 'import sys; print(sys.stdin.buffer.read().hex())')
    relay_call /_test/reviews_answer "$(printf 'game: vosk12\nstatus: 200\nbody_hex: %s\n' "$answer")" >/dev/null
    hooks+=(LAUNCHER_OPEN=list LAUNCHER_RELAY="$relay" "LAUNCHER_TEST_ACCOUNT=kai@example.com||Secret1!") width=900 ;;
  addons) hooks+=(LAUNCHER_OPEN=addons LAUNCHER_ADDONS_TAB=1) width=860 ;;
  *) fail "unknown mode $mode" ;;
esac
(cd "$work/base" && exec env "${hooks[@]}" "$winrun" "$work/base/launcher.exe") >"$work/launcher.out" 2>&1 &
pid=$!
wait_launcher_window 90
measure
wait_modal "$shot" "$width"
sleep 2  # a few more frames: tabs chosen by the hook settle in the frame after
shoot "$shot"
echo "screenshot: $shot"

# The popup's left and top edges in pixels.
left=$(( W / 2 - $(u $((width / 2))) )) top=$(( H / 2 - $(u 340) ))
[ "$mode" = addons ] && top=$(( H / 2 - $(u 320) ))
# Pixels of about that colour in a region, the white ones (which count
# leaves white) not counted.
only() { echo $(( $(count "$1" "$2" "$3") - $(count "$1" "$2" 'rgb(0,255,1)') )); }
empty_star='rgb(75,82,90)' chosen_star='rgb(255,200,50)'
grey='rgb(153,161,168)' dark_grey='rgb(107,112,120)' amber='rgb(255,209,61)'
case $mode in
  review)
    # The star picker's row, under "Your review of ...".
    row="$(u 320)x$(u 60)+$left+$(( top + $(u 66) ))"
    stars=$(only "$shot" "$row" "$empty_star")
    chosen=$(only "$shot" "$row" "$chosen_star")
    echo "empty star pixels $stars, chosen star pixels $chosen"
    [ "$stars" -ge 1500 ] || fail "the five stars of the form aren't drawn"
    [ "$chosen" -lt 20 ] || fail "a star is chosen in a fresh form"
    ;;
  list)
    # The summary under the tab bar: the stars, then the text beside them.
    stars=$(only "$shot" "$(u 195)x$(u 45)+$left+$(( top + $(u 70) ))" "$empty_star")
    read -r bw _ < <(box "$shot" "$(u 650)x$(u 45)+$(( left + $(u 200) ))+$(( top + $(u 70) ))" "$grey" |
                     tr 'x+' '  ')
    hint=$(only "$shot" "$(u 500)x$(u 60)+$(( left + $(u 380) ))+$(( top + $(u 600) ))" "$grey")
    echo "summary star pixels $stars, summary text ${bw}px wide, hint pixels $hint"
    [ "$stars" -ge 600 ] || fail "the summary's stars aren't drawn"
    # "Reading the reviews..." is about half as wide as the sentence of a
    # failed fetch.
    [ "$bw" -ge "$(u 100)" ] && [ "$bw" -le "$(u 320)" ] || fail "the summary isn't \"Reading the reviews...\""
    [ "$hint" -ge 200 ] || fail "no hint in the button row"
    ;;
  filled)
    # Wait for the sign-in and the lists: the filled stars of the summary
    # (4.5) and of the reviews (5 and 4).
    for _ in $(seq 30); do
      filled=$(only "$shot" "$(u 860)x$(u 500)+$left+$(( top + $(u 70) ))" "$chosen_star")
      [ "$filled" -ge 1500 ] && break
      sleep 1
      shoot "$shot"
    done
    echo "filled star pixels $filled"
    [ "$filled" -ge 1500 ] || fail "the reviews' stars aren't filled"
    sleep 2
    shoot "$shot"
    ;;
  addons)
    lines=$(only "$shot" "$(u 860)x$(u 30)+$left+$(( top + $(u 40) ))" "$amber")
    found=$(only "$shot" "$(u 300)x$(u 400)+$left+$(( top + $(u 240) ))" "$dark_grey")
    echo "amber pixels $lines, dark grey pixels $found"
    [ "$lines" -ge 300 ] || fail "no amber line about game A"
    [ "$found" -ge 300 ] || fail "the discs don't say \"Not found yet.\""
    ;;
esac
close_launcher
rm -rf "$work"
echo ok
