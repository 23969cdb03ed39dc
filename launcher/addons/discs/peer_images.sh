#!/bin/bash
# peer_images.sh FOLDER: ISO 9660 images made by xorriso and genisoimage from
# small trees, each NAME.iso with NAME.lba, xorriso's own listing of its
# files (report_lba: block, blocks, size, path). Without the tools the
# folder stays empty and the test that reads it skips.
set -eu
out=$1
rm -rf "$out" && mkdir -p "$out"
command -v xorriso >/dev/null && command -v genisoimage >/dev/null || {
  echo "peer_images: xorriso or genisoimage is missing; the peer test will skip"; exit 0; }
trees=$out/trees
mk() { mkdir -p "$(dirname "$1")" && head -c "$2" /dev/urandom > "$1"; }

# Plain level 1: 8.3 names, a few folders, a file of several blocks.
t=$trees/plain; mk $t/SLUS_296.83 20; mk $t/SYSTEM.CNF 40; mk $t/DATA/UIS_TMLO.DAT 70000
mk $t/DATA/SUB/A.BIN 1; : > $t/DATA/EMPTY.DAT
# Lower-case names kept as they are.
t=$trees/lower; mk $t/slus_296.83 20; mk $t/data/logos.dat 3000; mk $t/data/x/y.txt 5
# A folder of 300 files (its records span many blocks).
t=$trees/many; for i in $(seq 1 300); do mk $t/BIG/F$i.BIN 100; done; mk $t/SLUS_296.83 4
# Rock Ridge and Joliet on top of the ISO 9660 names.
t=$trees/rrjoliet; mk $t/SLUS_296.83 20; mk $t/DATA/PICS/P1.DDS 5000; mk $t/DATA/P2.DDS 10
# Nine levels below the root.
t=$trees/deep; mk $t/SLUS_296.83 4; mk $t/A/B/C/D/E/F/G/H/I/Z.BIN 9
# Eight levels, made by genisoimage (-D: deep folders kept).
t=$trees/eight; mk $t/SLUS_296.83 4; mk $t/A/B/C/D/E/F/G/H/Z.BIN 9

xorriso -as mkisofs -quiet -o "$out/plain.iso" "$trees/plain" 2>/dev/null
xorriso -as mkisofs -quiet -allow-lowercase -o "$out/lower.iso" "$trees/lower" 2>/dev/null
xorriso -as mkisofs -quiet -o "$out/many.iso" "$trees/many" 2>/dev/null
xorriso -as mkisofs -quiet -R -J -o "$out/rrjoliet.iso" "$trees/rrjoliet" 2>/dev/null
xorriso -as mkisofs -quiet -o "$out/deep.iso" "$trees/deep" 2>/dev/null
genisoimage -quiet -D -o "$out/eight.iso" "$trees/eight"
for iso in "$out"/*.iso; do
  xorriso -indev "$iso" -find / -type f -exec report_lba -- 2>/dev/null | grep '^File data lba:' \
    > "${iso%.iso}.lba"
done
rm -rf "$trees"
