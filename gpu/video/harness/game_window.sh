# Sourced by the window picture tests: the X window of game A's host.
# Wine may give the client area a new X window, so callers look it up again
# for each picture.
window_id() { xwininfo -root -tree -display "$DISPLAY" | grep '"VOSK Zevezira 12 (recomp)' | awk '{print $1}' | head -1; }
