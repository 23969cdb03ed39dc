#!/usr/bin/env bash
# addons_e2e_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE DISC_TOOL_EXE
# The launcher under Wine and Xvfb with game A installed (its two archives in
# base\vosk12\game), the VOSK 13 and VOSK 07 images in "ISOs GO HERE" (the
# PlayStation 2 one made by xorriso) and LAUNCHER_ADDONS_USE naming the
# Dravik KRL 09 image: the worker makes logos09.bin and logos07.bin in
# base\vosk12\userdata\addons, leaves no side file and changes no image;
# WM_CLOSE ends the launcher with 0. A second start without
# LAUNCHER_ADDONS_USE uses neither disc again.
#
# The builders of the installed game's own additions and of the VOSK 13
# stadiums aren't in the tree yet: their jobs end in the stand-in's sentence,
# which is all addons.log may hold besides.
set -u
winrun=$1 launcher=$2 tool=$3 disc_tool=$4
. "$(dirname "${BASH_SOURCE[0]}")/../../shell/screen_test/e2e_common.sh"
command -v xorriso >/dev/null || { echo "xorriso is missing"; exit 1; }

base=$work/base data=$work/data drop="$work/base/ISOs GO HERE"
addons=$base/vosk12/userdata/addons
install_launcher
"$winrun" "$disc_tool" "$(winpath "$base")" "$(winpath "$work/krl09.iso")" "$(winpath "$work/ps2tree")" \
  || fail "the disc images couldn't be written"
xorriso -as mkisofs -quiet -o "$drop/vosk07.iso" "$work/ps2tree" 2>/dev/null || fail "xorriso failed"
images_before=$(sha256sum "$work/krl09.iso" "$drop/vosk07.iso" "$drop/vosk13.iso")

standin_lines() {
  grep -cvxF -e "VOSK Zevezira 12: Couldn't make them: this launcher can't make them yet." \
    -e "VOSK Zevezira 13: Couldn't use it: this launcher can't make them yet." "$addons/addons.log"
}
vosk13_lines() { grep -c '^VOSK Zevezira 13: ' "$addons/addons.log" 2>/dev/null; }
start_launcher() {
  (cd "$base" && exec env LAUNCHER_DATA="$(winpath "$data")" LAUNCHER_NO_INPUT=1 "$@" \
    "$winrun" "$base/launcher.exe") >"$work/launcher.out" 2>&1 &
  pid=$!
  wait_launcher_window 90
}
# Waits until the VOSK 13 disc, the last image of a scan, has been used
# more than $1 times: the scan that the start asked for is over.
wait_scan_past() {
  for _ in $(seq 240); do
    [ "$(vosk13_lines)" -gt "$1" ] 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    sleep 0.5
  done
  fail "the scan of \"ISOs GO HERE\" never reached the VOSK 13 disc"
}
# "MAGIC COUNT" of an Addons logo file.
head_of() {
  python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(); print(d[:4].decode(), struct.unpack("<I", d[4:8])[0])' "$1"
}

start_launcher LAUNCHER_ADDONS_USE="$(winpath "$work/krl09.iso")"
wait_scan_past 0
close_launcher

[ "$(head_of "$addons/logos09.bin")" = "LG09 39" ] || fail "logos09.bin: $(head_of "$addons/logos09.bin")"
[ "$(head_of "$addons/logos07.bin")" = "LOGO 120" ] || fail "logos07.bin: $(head_of "$addons/logos07.bin")"
[ "$(stat -c %s "$addons/logos07.bin")" = $((8 + 120 * (4 + 16384 + 64))) ] || fail "logos07.bin has the wrong size"
[ -z "$(find "$addons" -name '*.tmp')" ] || fail "side files were left: $(find "$addons" -name '*.tmp')"
[ "$(standin_lines)" = 0 ] || fail "addons.log: $(cat "$addons/addons.log")"
[ "$(sha256sum "$work/krl09.iso" "$drop/vosk07.iso" "$drop/vosk13.iso")" = "$images_before" ] \
  || fail "an image was changed"

made=$(stat -c '%n %s %Y' "$addons/logos07.bin" "$addons/logos09.bin"; sha256sum "$addons"/logos0*.bin)
used=$(vosk13_lines)
sleep 1.1  # a rewrite would show in the modification times
start_launcher
wait_scan_past "$used"
close_launcher
[ "$(stat -c '%n %s %Y' "$addons/logos07.bin" "$addons/logos09.bin"; sha256sum "$addons"/logos0*.bin)" = "$made" ] \
  || fail "the second start rewrote logos07.bin or logos09.bin"
[ "$(standin_lines)" = 0 ] || fail "addons.log: $(cat "$addons/addons.log")"
echo "made: $(ls "$addons" | tr '\n' ' ')"
rm -rf "$work"
