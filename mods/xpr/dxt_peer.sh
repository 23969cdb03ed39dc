#!/bin/bash
# dxt_peer.sh FOLDER: a 512 x 512 picture with an alpha ramp, encoded by
# ImageMagick as DXT1 and DXT5 DDS files (no mipmaps), and ImageMagick's own
# decoding of each as raw RGBA bytes: NAME.dds and NAME.rgba. Without
# ImageMagick the folder stays empty and the test that reads it skips.
set -eu
out=$1
rm -rf "$out" && mkdir -p "$out"
command -v convert >/dev/null || { echo "dxt_peer: ImageMagick is missing; the peer test will skip"; exit 0; }
convert -seed 7 -size 512x512 plasma:fractal \( -size 512x512 gradient: -rotate 90 \) \
  -alpha off -compose CopyOpacity -composite "$out/picture.png"
for c in dxt1 dxt5; do
  convert "$out/picture.png" -define dds:compression=$c -define dds:mipmaps=0 "$out/$c.dds"
  convert "$out/$c.dds" -depth 8 "rgba:$out/$c.rgba"
done
ls -l "$out"
