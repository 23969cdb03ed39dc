# Sourced by the project's scripts: the Wine test environment of a build
# folder. Its own prefix, a persistent wineserver, an Xvfb display, no debug
# output, no menu builder or mono/gecko installers, a null ALSA device.
#   GV_BUILD   build folder (default: build beside this script's folder)
#   gv_wine_up / gv_wine_down start and stop the server and the display.
_gv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export GV_BUILD=${GV_BUILD:-$_gv_root/build}
export WINEPREFIX=${GV_WINEPREFIX:-$GV_BUILD/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# winedbg off: a program that crashes ends with its exception code instead of
# waiting in Wine's debugger.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winedbg.exe=d;mscoree=d;mshtml=d${GV_EXTRA_DLLOVERRIDES:+;$GV_EXTRA_DLLOVERRIDES}"
export WINEARCH=win64
export GV_DISPLAY_NUM=${GV_DISPLAY_NUM:-$(( 50 + $(printf '%s' "$GV_BUILD" | cksum | cut -d' ' -f1) % 400 ))}
export DISPLAY=:$GV_DISPLAY_NUM
# GV_ALSA_CONFIG_PATH replaces it (a test run without any output device).
export ALSA_CONFIG_PATH=${GV_ALSA_CONFIG_PATH:-$GV_BUILD/alsa.conf}
export VKD3D_DEBUG=${VKD3D_DEBUG:-none}

gv_wine_up() {
  mkdir -p "$GV_BUILD"
  if [ ! -f "$GV_BUILD/alsa.conf" ]; then
    printf '</usr/share/alsa/alsa.conf>\npcm.!default { type null }\nctl.!default { type hw card 0 }\n' \
      > "$GV_BUILD/alsa.conf"
  fi
  gv_display_up
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
  fi
  gv_wine_server
}

gv_display_alive() { xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; }

# The process id in the display's lock file while that Xvfb still runs.
gv_display_pid() {
  local p
  [ -f "/tmp/.X$GV_DISPLAY_NUM-lock" ] || return 1
  p=$(tr -d ' \n' < "/tmp/.X$GV_DISPLAY_NUM-lock" 2>/dev/null) || return 1
  [ -n "$p" ] && [ "$(cat "/proc/$p/comm" 2>/dev/null)" = Xvfb ] && echo "$p"
}

# The Xvfb display, started once (under the same lock as the Wine server).
# A display killed earlier may have left its lock and socket behind: those
# are removed, so that they can't pass for a live display. A server that
# still runs but is slow to answer (a loaded machine) is waited for, never
# replaced: its windows and clients would be cut off.
gv_display_up() {
  gv_display_alive && return 0
  mkdir -p "$GV_BUILD"
  {
    flock 9
    if ! gv_display_alive; then
      if gv_display_pid >/dev/null; then
        for _ in $(seq 300); do gv_display_alive && break; sleep 0.1; done
      else
        rm -f "/tmp/.X$GV_DISPLAY_NUM-lock" "/tmp/.X11-unix/X$GV_DISPLAY_NUM"
        echo "$(date '+%F %T') starting Xvfb on $DISPLAY" >>"$GV_BUILD/xvfb.log"
        (setsid Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp </dev/null >>"$GV_BUILD/xvfb.log" 2>&1 9>&- &)
        for _ in $(seq 100); do gv_display_alive && break; sleep 0.1; done
      fi
    fi
  } 9>>"$GV_BUILD/wineserver.lock"
}

# A persistent server: every later process starts in a fraction of a second.
# wineserver -p answers 2 when one is running already.
# Programs started at the same moment (ctest -j) take turns here: otherwise
# one finds the server just started by another and runs its program before
# that one has started the services, so the services hold its output pipe.
# Fd 9 (the lock) is closed for the server and the services, which outlive us.
gv_wine_server() {
  mkdir -p "$GV_BUILD"
  {
    flock 9
    wineserver -p </dev/null >/dev/null 2>&1 9>&- && gv_wine_services
  } 9>>"$GV_BUILD/wineserver.lock"
  true
}

gv_wine_services() {
  # Start Wine's own services now, with their output going nowhere: started by
  # a test's first program instead, they would inherit and hold that test's
  # output pipe, and the test runner would wait for it for ever.
  wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 9>&- || true
}

gv_wine_down() {
  wineserver -k 2>/dev/null || true
  local p
  if p=$(gv_display_pid); then kill "$p" 2>/dev/null || true; fi
}
