# Sourced by the launcher's end-to-end scripts after e2e_common.sh: the
# window's client size and scale, screenshots of the Xvfb screen, the
# colours found in them and the wait for a modal popup.
# The client area's size W x H and the window scale s (in thousandths).
W= H= s=
measure() {
  read -r W H < <("$winrun" "$tool" client Galvoran | tr -d '\r') || fail "no client size"
  s=$(( W * 1000 / 1280 < H * 1000 / 800 ? W * 1000 / 1280 : H * 1000 / 800 ))
}
u() { echo $(( $1 * s / 1000 )); }  # design units to pixels
shoot() { xwd -root -display "$DISPLAY" | convert xwd:- "$1" || fail "no screenshot"; }
# "r g b" of one pixel.
rgb() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:; }
near() {  # "r g b" R G B TOLERANCE
  local r g b
  read -r r g b <<<"$1"
  [ $((r - $2)) -le $5 ] && [ $(($2 - r)) -le $5 ] && [ $((g - $3)) -le $5 ] && [ $(($3 - g)) -le $5 ] &&
    [ $((b - $4)) -le $5 ] && [ $(($4 - b)) -le $5 ]
}
# Pixels of about that colour in a region GEOMETRY, and their bounding box.
count() { convert "$1" -crop "$2" +repage -fuzz 7% -fill white -opaque "$3" -fill black +opaque white \
          -format '%[fx:int(mean.r*w*h+0.5)]' info:; }
box() { convert "$1" -crop "$2" +repage -fuzz 7% -fill white -opaque "$3" -fill black +opaque white -format '%@' info:; }
# A modal of width x height units is shown: PopupBg inside, the dimmed
# launcher outside.
modal_shown() {  # SHOT WIDTH_UNITS
  local inside outside
  inside=$(rgb "$1" $(( W / 2 - $(u $(($2 / 2))) + 6 )) $(( H / 2 )))
  outside=$(rgb "$1" 20 $(( H / 2 )))
  near "$inside" 23 26 31 8 && near "$outside" 78 78 78 22
}
wait_modal() {  # SHOT WIDTH_UNITS
  for _ in $(seq 60); do
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    shoot "$1"
    modal_shown "$1" "$2" && return 0
  done
  fail "no modal of $2 units in $1 (inside $(rgb "$1" $(( W / 2 - $(u $(($2 / 2))) + 6 )) $(( H / 2 ))), outside $(rgb "$1" 20 $(( H / 2 ))))"
}
