#!/usr/bin/env bash
# addons_e2e_test.sh WINRUN LAUNCHER_EXE WINDOW_TOOL_EXE DISC_TOOL_EXE
# The launcher under Wine and Xvfb with game A installed (its two archives in
# base\vosk12\game), the VOSK 13 and VOSK 07 images in "ISOs GO HERE" (the
# PlayStation 2 one made by xorriso) and LAUNCHER_ADDONS_USE naming the
# Dravik KRL 09 image: the worker makes in base\vosk12\userdata\addons the
# two overlays, previews.txt, logos12.bin, stadiums.txt, plainfield.xpr,
# logos07.bin and logos09.bin, leaves no side file, no addons.log and changes
# no image; WM_CLOSE ends the launcher with 0. A second start without
# LAUNCHER_ADDONS_USE changes none of those files.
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

start_launcher() {
  (cd "$base" && exec env LAUNCHER_DATA="$(winpath "$data")" LAUNCHER_NO_INPUT=1 "$@" \
    "$winrun" "$base/launcher.exe") >"$work/launcher.out" 2>&1 &
  pid=$!
  wait_launcher_window 90
}
# Waits until the VOSK 13 disc, the last image of the scan, is being used
# (its build has written plainfield.xpr): closing lets that job finish.
wait_vosk13_used() {
  for _ in $(seq 240); do
    [ -f "$addons/plainfield.xpr" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    sleep 0.5
  done
  fail "the scan of \"ISOs GO HERE\" never made the VOSK 13 additions"
}
# "MAGIC COUNT" of an Addons logo file.
head_of() {
  python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(); print(d[:4].decode(), struct.unpack("<I", d[4:8])[0])' "$1"
}

start_launcher LAUNCHER_ADDONS_USE="$(winpath "$work/krl09.iso")"
wait_vosk13_used
close_launcher

[ "$(head_of "$addons/logos09.bin")" = "LG09 39" ] || fail "logos09.bin: $(head_of "$addons/logos09.bin")"
[ "$(head_of "$addons/logos07.bin")" = "LOGO 120" ] || fail "logos07.bin: $(head_of "$addons/logos07.bin")"
[ "$(stat -c %s "$addons/logos07.bin")" = $((8 + 120 * (4 + 16384 + 64))) ] || fail "logos07.bin has the wrong size"
[ "$(head -c 8 "$addons/qkl_fe2ig.add")" = VOSKADD1 ] || fail "qkl_fe2ig.add isn't an overlay"
[ "$(head -c 8 "$addons/qkl_interface.add")" = VOSKADD1 ] || fail "qkl_interface.add isn't an overlay"
[ "$(wc -l <"$addons/previews.txt")" = 16 ] || fail "previews.txt: $(cat "$addons/previews.txt")"
[ "$(head_of "$addons/logos12.bin")" = "LG12 199" ] || fail "logos12.bin: $(head_of "$addons/logos12.bin")"
[ "$(grep -c '^stadium ' "$addons/stadiums.txt")" = 15 ] || fail "stadiums.txt: $(cat "$addons/stadiums.txt")"
[ "$(head -c 4 "$addons/plainfield.xpr")" = XPR2 ] || fail "plainfield.xpr isn't a resource file"
[ ! -e "$addons/addons.log" ] || fail "addons.log: $(cat "$addons/addons.log")"
[ -z "$(find "$addons" -name '*.tmp')" ] || fail "side files were left: $(find "$addons" -name '*.tmp')"
[ "$(sha256sum "$work/krl09.iso" "$drop/vosk07.iso" "$drop/vosk13.iso")" = "$images_before" ] \
  || fail "an image was changed"

made_files() {
  (cd "$addons" && stat -c '%n %s %Y' logos07.bin logos09.bin logos12.bin previews.txt stadiums.txt \
    plainfield.xpr qkl_fe2ig.add qkl_interface.add && sha256sum ./*)
}
made=$(made_files)
sleep 1.1  # a rewrite would show in the modification times
start_launcher
# Every disc is made, so the scan leaves no trace to wait for: the launcher
# runs a while, long enough for a scan of three images, before it is closed.
sleep 10
close_launcher
[ "$(made_files)" = "$made" ] || fail "the second start rewrote an addition"
[ ! -e "$addons/addons.log" ] || fail "addons.log: $(cat "$addons/addons.log")"
echo "made: $(ls "$addons" | tr '\n' ' ')"
rm -rf "$work"
