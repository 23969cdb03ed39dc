#!/bin/bash
# The pictures of the cover tests, in colour bands whose edges show where a
# crop began and ended. Usage: make_cover_pictures.sh OUT_FOLDER
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
# 704 x 939: red above blue, a green column at x 0 and a white pixel at (703, 938).
convert -size 704x470 xc:red -size 704x469 xc:blue -append +repage \
  -fill lime -draw "line 0,0 0,938" -fill white -draw "point 703,938" +repage -type TrueColor PNG24:exact.png
# 1000 x 1000: 125 red columns, the middle 750 green, 125 blue.
convert -size 125x1000 xc:red -size 750x1000 xc:lime -size 125x1000 xc:blue +append +repage PNG24:square.png
# 1920 x 1080: 555 red columns, 810 green, 555 blue; as PNG and as BMP.
convert -size 555x1080 xc:red -size 810x1080 xc:lime -size 555x1080 xc:blue +append +repage PNG24:wide.png
convert wide.png BMP3:wide.bmp
# 1 x 5000: black, white at y 2499 only.
convert -size 1x5000 xc:black -fill white -draw "point 0,2499" +repage -type TrueColor PNG24:tall.png
# A magenta and a cyan cover as JPEG, and a GIF and a TIFF of one colour.
convert -size 800x600 xc:magenta -quality 95 magenta.jpg
convert -size 640x480 xc:cyan -quality 95 cyan.jpg
convert -size 300x400 xc:yellow yellow.gif
convert -size 300x400 xc:lime -compress none lime.tiff
convert -size 300x400 xc:magenta magenta.webp
printf 'not a picture\n' > text.jpg
