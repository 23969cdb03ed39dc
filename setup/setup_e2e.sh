#!/usr/bin/env bash
# setup_e2e.sh MODE BUILD: setup.exe end to end in a Wine prefix of its own,
# whose profile folders point into a temporary HOME (a prefix links Desktop
# and the other profile folders to $HOME).
#   silent    installs with /S: files, uninstaller, shortcuts, registry entry,
#             the default folder and its reuse, the silent failures
#   dialogs   the confirm dialog, the folder picker, the final dialog, Cancel
#             and the failure messages, worked through the test tool
#   uninstall uninstall.exe /S: what goes, what stays, the shortcuts, the
#             self-delete, the failures
#   uninstall-dialogs  the uninstall questions, Cancel, the goodbye
set -u
mode=$1 build=$2
root=$(cd "$(dirname "$0")/.." && pwd)
home=$(mktemp -d)
export HOME=$home GV_BUILD=$build GV_WINEPREFIX=$home/prefix
. "$root/tools/wine-env.sh"
winrun=$root/tools/winrun
setup=$build/bin/setup.exe
tool=$build/tests/setup_test_tool.exe
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Galvoran'
setup_pid=
finish() {
  [ -n "$setup_pid" ] && kill "$setup_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  rm -rf "$home"
}
trap finish EXIT
fail() { echo "FAIL: $*"; exit 1; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }
gv_wine_up

# The carried files and where they were built, in resource order.
sources=("$build/bin/launcher.exe" "$build/bin/SDL2.dll" "$root/LICENSE.txt"
         "$build/setup_payload/NOTICES.txt" "$build/setup_payload/version.txt"
         "$build/bin/vosk12.exe" "$build/bin/dravik12.exe" "$build/bin/avcodec-62.dll"
         "$build/bin/avutil-60.dll" "$build/bin/swresample-6.dll" "$build/standin_kit/kit.pak"
         "$build/setup_payload/cover-vosk12.jpg" "$build/setup_payload/cover-dravik12.jpg")

# check_install FOLDER: the thirteen files byte-equal, uninstall.exe equal to
# setup.exe, an empty "ISOs GO HERE", version.txt "0.7.7\r\n".
check_install() {
  local f=$1 s
  for s in "${sources[@]}"; do
    cmp -s "$s" "$f/$(basename "$s")" || fail "$(basename "$s") in $f differs from its source"
  done
  cmp -s "$setup" "$f/uninstall.exe" || fail "uninstall.exe is not a copy of setup.exe"
  [ -d "$f/ISOs GO HERE" ] && [ -z "$(ls -A "$f/ISOs GO HERE")" ] || fail "no empty ISOs GO HERE in $f"
  [ "$(od -An -c "$f/version.txt" | tr -s ' ')" = " 0 . 7 . 7 \r \n" ] || fail "version.txt is not 0.7.7 CR LF"
  ls "$f" | grep -q '\.new$' && fail "a side file was left in $f"
  true
}

# A Wine folder of the prefix as a Linux path.
unix_of() { winepath -u "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }

run_setup() { "$winrun" "$setup" "$@" >"$home/setup.out" 2>&1; }

silent() {
  local inst=$home/inst
  run_setup /S "/D=$(winpath "$inst")" "/SHORTCUTS=$(winpath "$home/links")" || true
  # No shortcut folder made by setup: a missing one is skipped silently.
  [ ! -e "$home/links" ] || fail "setup made the missing shortcut folder"
  mkdir -p "$home/links"
  run_setup /S "/D=$(winpath "$inst")" "/SHORTCUTS=$(winpath "$home/links")" ||
    fail "silent install: $(tail -1 "$home/setup.out")"
  check_install "$inst"
  local link
  link=$("$winrun" "$tool" link "$(winpath "$home/links/Galvoran.lnk")" | tr -d '\r')
  [ "$link" = "$(winpath "$inst")\\launcher.exe
$(winpath "$inst")
Play VOSK Zevezira 12 and Dravik KRL 12" ] || fail "shortcut reads back as: $link"
  local reg
  reg=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
  local w; w=$(winpath "$inst")
  for want in "DisplayName    REG_SZ    Galvoran" "DisplayVersion    REG_SZ    0.7.7" \
              "Publisher    REG_SZ    Pelvane" "InstallLocation    REG_SZ    $w" \
              "DisplayIcon    REG_SZ    $w\\launcher.exe" \
              "UninstallString    REG_SZ    \"$w\\uninstall.exe\"" \
              "QuietUninstallString    REG_SZ    \"$w\\uninstall.exe\" /S" \
              "NoModify    REG_DWORD    0x1" "NoRepair    REG_DWORD    0x1"; do
    grep -qF -- "    $want" <<<"$reg" || fail "registry lacks '$want': $reg"
  done

  # Installing again over the same files replaces them whole.
  echo damaged >"$inst/kit.pak"
  run_setup /S "/D=$(winpath "$inst")" "/SHORTCUTS=$(winpath "$home/links")" || fail "second install"
  check_install "$inst"

  # Without options: the earlier install's folder while its launcher.exe is there...
  rm "$inst/version.txt"
  run_setup /S || fail "silent install without options"
  [ -f "$inst/version.txt" ] || fail "the earlier install folder was not reused"
  # ...else LocalAppData\Programs\Galvoran, with shortcuts in the Start menu and on the desktop.
  rm "$inst/launcher.exe"
  run_setup /S || fail "silent install into the default folder"
  local local_app; local_app=$(unix_of LOCALAPPDATA)
  check_install "$local_app/Programs/Galvoran"
  local programs desktop
  programs=$(unix_of APPDATA)/Microsoft/Windows/Start\ Menu/Programs
  [ -f "$programs/Galvoran.lnk" ] || fail "no shortcut in $programs"
  desktop=$(winepath -u "$(wine cmd /c echo "%USERPROFILE%\\Desktop" 2>/dev/null | tr -d '\r')")
  [ -f "$desktop/Galvoran.lnk" ] || fail "no shortcut on the desktop ($desktop)"
  case "$(readlink -f "$desktop/Galvoran.lnk")" in "$home"/*) ;; *) fail "the desktop is outside the test's HOME" ;; esac

  # A relative /D= is made absolute before it is stored.
  mkdir -p "$home/work"
  (cd "$home/work" && "$winrun" "$setup" /S /D=rel "/SHORTCUTS=$(winpath "$home/links")" >/dev/null 2>&1) ||
    fail "install into a relative folder"
  check_install "$home/work/rel"
  wine reg query "$key" /v InstallLocation 2>/dev/null | tr -d '\r' | grep -qF "$(winpath "$home/work/rel")" ||
    fail "InstallLocation of a relative /D= is not absolute"

  # Silent failures: exit code 1, nothing shown.
  cp "$setup" "$home/damaged.exe"
  python3 "$root/setup/test_tools/drop_resource.py" "$home/damaged.exe" 111 || fail "couldn't drop resource 111"
  "$winrun" "$home/damaged.exe" /S "/D=$(winpath "$home/dmg")" "/SHORTCUTS=$(winpath "$home/links")" >/dev/null 2>&1 &&
    fail "a setup without kit.pak succeeded"
  [ -f "$home/dmg/launcher.exe" ] && [ ! -f "$home/dmg/kit.pak" ] || fail "files before the missing one were not written"
  run_setup /S '/D=P:\nowhere\Galvoran' && fail "an install onto a missing drive succeeded"
  true
}

# wait_text TEXT: the dialog showing TEXT, its texts in $home/dialog.txt.
wait_text() {
  "$winrun" "$tool" wait "$1" 60 >"$home/dialog.txt" || fail "no dialog showing '$1'"
  tr -d '\r' <"$home/dialog.txt" >"$home/dialog.tmp" && mv "$home/dialog.tmp" "$home/dialog.txt"
}
click() { "$winrun" "$tool" click "$1" >/dev/null || fail "no button $1"; }
# shows WHAT LINE...: each line is in the dialog's texts.
shows() {
  local what=$1 line; shift
  for line in "$@"; do grep -qF -- "$line" "$home/dialog.txt" || fail "$what lacks '$line': $(cat "$home/dialog.txt")"; done
}
start_setup() { "$winrun" "$@" >"$home/setup.out" 2>&1 & setup_pid=$!; }
# end_setup CODE: setup ends with that exit code within a minute.
end_setup() {
  for _ in $(seq 600); do kill -0 "$setup_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$setup_pid" 2>/dev/null && fail "setup didn't end"
  wait "$setup_pid"; local rc=$?; setup_pid=
  local code=0
  [ $rc = 0 ] || code=$(( 16#$(tail -1 "$home/setup.out" | awk '{print $3}') ))
  [ "$code" = "$1" ] || fail "exit code $code, not $1: $(cat "$home/setup.out")"
}

dialogs() {
  local links; links=$(winpath "$home/links"); mkdir -p "$home/links"
  # Cancel: exit 2, nothing written.
  start_setup "$setup" "/D=$(winpath "$home/cancelled")" "/SHORTCUTS=$links"
  wait_text "Install Galvoran 0.7.7?"
  grep -qF "Folder:  $(winpath "$home/cancelled")" "$home/dialog.txt" || fail "confirm dialog: $(cat "$home/dialog.txt")"
  grep -qE " GB\.$" "$home/dialog.txt" && grep -qF "No game files are included." "$home/dialog.txt" &&
    grep -qE "Free: [0-9]+ GB\." "$home/dialog.txt" || fail "confirm content: $(cat "$home/dialog.txt")"
  shows "the confirm dialog" "[100] Install" "[101] Change folder..." "[2] Cancel"
  click 2
  end_setup 2
  [ ! -e "$home/cancelled" ] || fail "a cancelled setup wrote something"

  # The folder picker: "Galvoran" is added below a folder otherwise named
  # (also "galvoran"), not below one named exactly that.
  mkdir -p "$home/mygames" "$home/galvoran" "$home/Galvoran"
  local picked want
  for picked in mygames galvoran Galvoran; do
    want=$(winpath "$home/$picked")\\Galvoran
    [ $picked = Galvoran ] && want=$(winpath "$home/Galvoran")
    start_setup "$setup" "/D=$(winpath "$home/first")" "/SHORTCUTS=$links"
    wait_text "Install Galvoran"
    click 101
    "$winrun" "$tool" pick "$(winpath "$home/$picked")" 60 >/dev/null || fail "no folder picker"
    wait_text "Folder:  $want"$'\n'
    click 2
    end_setup 2
  done

  # Install into a picked folder, then the final dialog, closed.
  start_setup "$setup" "/D=$(winpath "$home/first")" "/SHORTCUTS=$links"
  wait_text "Install Galvoran"
  click 101
  "$winrun" "$tool" pick "$(winpath "$home/mygames")" 60 >/dev/null || fail "no folder picker"
  wait_text "mygames"
  click 100
  wait_text "Galvoran is installed"
  shows "the final dialog" \
    'Put your own ISOs of VOSK Zevezira 12 and Dravik KRL 12 in the folder "ISOs GO HERE", or choose them in the launcher.' \
    "[100] Open the launcher" "[101] Open the ISO folder" "[2] Close"
  click 2
  end_setup 0
  check_install "$home/mygames/Galvoran"
  [ ! -e "$home/first" ] || fail "the folder before the choice was written"

  # Failures, each under "That didn't work" with only an OK button (id 1),
  # and exit code 1.
  cp "$setup" "$home/damaged.exe"
  python3 "$root/setup/test_tools/drop_resource.py" "$home/damaged.exe" 111 || fail "couldn't drop resource 111"
  start_setup "$home/damaged.exe" "/D=$(winpath "$home/dmg")" "/SHORTCUTS=$links"
  wait_text "Install Galvoran"; click 100
  wait_text "That didn't work"
  grep -qF "This setup file is damaged. Download it again." "$home/dialog.txt" || fail "damaged: $(cat "$home/dialog.txt")"
  click 1
  end_setup 1

  start_setup "$setup" '/D=P:\nowhere\Galvoran' "/SHORTCUTS=$links"
  wait_text "Install Galvoran"
  grep -qF "Free: 0 GB." "$home/dialog.txt" || fail "a missing drive shows: $(cat "$home/dialog.txt")"
  click 100
  wait_text "That didn't work"
  grep -qF "The folder couldn't be made:" "$home/dialog.txt" && grep -qF 'P:\nowhere\Galvoran' "$home/dialog.txt" &&
    grep -qF "Choose another one, such as a folder of your own." "$home/dialog.txt" ||
    fail "missing drive: $(cat "$home/dialog.txt")"
  click 1
  end_setup 1

  # A program running as the folder's launcher.exe can't be replaced: the
  # message names it, and the old file stays whole.
  local busy=$home/busy
  mkdir -p "$busy"
  cp "$tool" "$busy/launcher.exe"
  "$winrun" "$busy/launcher.exe" wait "no such dialog" 90 >/dev/null 2>&1 & local running=$!
  sleep 2
  start_setup "$setup" "/D=$(winpath "$busy")" "/SHORTCUTS=$links"
  wait_text "Install Galvoran"; click 100
  wait_text "That didn't work"
  grep -qF "launcher.exe couldn't be written. If Galvoran is open, close it and run this setup again." \
    "$home/dialog.txt" || fail "busy launcher: $(cat "$home/dialog.txt")"
  click 1
  end_setup 1
  cmp -s "$tool" "$busy/launcher.exe" || fail "the running launcher.exe was damaged"
  ls "$busy" | grep -q '\.new$' && fail "a side file was left beside the running launcher.exe"
  kill "$running" 2>/dev/null
  true
}

# gone_within SECONDS PATH: PATH disappears in time (the delayed self-delete).
gone_within() {
  local end=$((SECONDS + $1))
  while [ $SECONDS -lt "$end" ]; do [ -e "$2" ] || return 0; sleep 0.5; done
  return 1
}

# install_into FOLDER: a silent install with its shortcut in $home/links.
install_into() {
  mkdir -p "$home/links"
  run_setup /S "/D=$(winpath "$1")" "/SHORTCUTS=$(winpath "$home/links")" || fail "install into $1"
}

uninstall() {
  local inst=$home/inst links; links=$(winpath "$home/links")
  install_into "$inst"
  mkdir -p "$inst/vosk12/game" "$inst/dravik12" "$inst/update" "$inst/backup/0.7.6"
  echo code >"$inst/vosk12/game/default.xex"; echo data >"$inst/dravik12/save.dat"
  echo journal >"$inst/update/journal.txt"; echo old >"$inst/backup/0.7.6/launcher.exe"
  echo image >"$inst/ISOs GO HERE/game.iso"; echo readme >"$inst/ISOs GO HERE/READ ME.txt"
  local shared; shared=$(unix_of LOCALAPPDATA)/OstrelShared
  mkdir -p "$shared/content/0000000000000001"; echo save >"$shared/content/0000000000000001/save.bin"
  [ -f "$home/links/Galvoran.lnk" ] || fail "no shortcut before the uninstall"

  "$winrun" "$inst/uninstall.exe" /S "/SHORTCUTS=$links" >"$home/un.out" 2>&1 || fail "silent uninstall: $(cat "$home/un.out")"
  for s in "${sources[@]}"; do [ ! -e "$inst/$(basename "$s")" ] || fail "$(basename "$s") was left"; done
  for gone in update backup "ISOs GO HERE/READ ME.txt"; do [ ! -e "$inst/$gone" ] || fail "$gone was left"; done
  [ ! -e "$home/links/Galvoran.lnk" ] || fail "the shortcut was left"
  wine reg query "$key" >/dev/null 2>&1 && fail "the registry entry was left"
  for kept in vosk12/game/default.xex dravik12/save.dat "ISOs GO HERE/game.iso"; do
    [ -f "$inst/$kept" ] || fail "$kept was removed"
  done
  [ -f "$shared/content/0000000000000001/save.bin" ] || fail "the save was removed"
  gone_within 10 "$inst/uninstall.exe" || fail "uninstall.exe is still there after 10 s"
  [ -d "$inst" ] || fail "the folder that still holds the games was removed"

  # Without games and disc images the folder itself goes.
  local bare=$home/bare
  install_into "$bare"
  "$winrun" "$bare/uninstall.exe" /S "/SHORTCUTS=$links" >/dev/null 2>&1 || fail "uninstall without games"
  gone_within 10 "$bare" || fail "the empty install folder is still there after 10 s"

  # Shortcuts: one pointing at another program stays, one spelling the
  # install folder in other letter case goes.
  local sc=$home/sc
  install_into "$sc"
  mkdir -p "$home/other"
  "$winrun" "$tool" make-link "$(winpath "$home/links/Galvoran.lnk")" "$(winpath "$home/other")\\launcher.exe" >/dev/null ||
    fail "couldn't make a foreign shortcut"
  "$winrun" "$sc/uninstall.exe" /S "/SHORTCUTS=$links" >/dev/null 2>&1 || fail "uninstall with a foreign shortcut"
  [ -f "$home/links/Galvoran.lnk" ] || fail "a shortcut to another program was removed"
  local sc2=$home/sc2
  install_into "$sc2"
  "$winrun" "$tool" make-link "$(winpath "$home/links/Galvoran.lnk")" "$(winpath "$home/SC2")\\LAUNCHER.EXE" >/dev/null ||
    fail "couldn't make the shortcut"
  "$winrun" "$sc2/uninstall.exe" /S "/SHORTCUTS=$links" >/dev/null 2>&1 || fail "uninstall with an upper-case shortcut"
  [ ! -e "$home/links/Galvoran.lnk" ] || fail "a shortcut spelling the folder in capitals stayed"

  # Failures: not installed here (also as UNINSTALL.EXE), and the launcher running.
  local empty=$home/empty
  mkdir -p "$empty"; cp "$setup" "$empty/UNINSTALL.EXE"; echo x >"$empty/launcher.exe"
  "$winrun" "$empty/UNINSTALL.EXE" /S "/SHORTCUTS=$links" >"$home/un.out" 2>&1 && fail "uninstall without version.txt succeeded"
  tail -1 "$home/un.out" | grep -q "00000001" || fail "uninstall without version.txt: $(cat "$home/un.out")"
  [ -f "$empty/launcher.exe" ] && [ -f "$empty/UNINSTALL.EXE" ] || fail "a folder without Galvoran was touched"

  local busy=$home/busy
  install_into "$busy"
  cp "$tool" "$busy/launcher.exe"
  "$winrun" "$busy/launcher.exe" wait "no such dialog" 60 >/dev/null 2>&1 & local running=$!
  sleep 2
  "$winrun" "$busy/uninstall.exe" /S "/SHORTCUTS=$links" >"$home/un.out" 2>&1 && fail "uninstall with the launcher running succeeded"
  for s in "${sources[@]}"; do [ -e "$busy/$(basename "$s")" ] || fail "$(basename "$s") went while the launcher ran"; done
  wine reg query "$key" >/dev/null 2>&1 || fail "the registry entry went while the launcher ran"
  kill "$running" 2>/dev/null; wait "$running" 2>/dev/null

  # A cmd.exe in the install folder is never the one that runs.
  local trap_folder=$home/trapped
  install_into "$trap_folder"
  cp "$build/tests/launcher_standin_host.exe" "$trap_folder/cmd.exe"
  GV_STANDIN_RECORD="$(winpath "$home/marker.txt")" "$winrun" "$trap_folder/uninstall.exe" /S "/SHORTCUTS=$links" >/dev/null 2>&1 ||
    fail "uninstall beside a cmd.exe"
  gone_within 10 "$trap_folder/uninstall.exe" || fail "the system's cmd.exe didn't delete uninstall.exe"
  sleep 1
  [ ! -e "$home/marker.txt" ] || fail "the cmd.exe of the install folder ran"

  # A folder holding '%': everything but uninstall.exe and the folder goes,
  # and nothing outside it changes.
  local pct="$home/100%x%"
  mkdir -p "$home/100y"; echo keep >"$home/100y/keep.txt"
  install_into "$pct"
  "$winrun" "$pct/uninstall.exe" /S "/SHORTCUTS=$links" >/dev/null 2>&1 || fail "uninstall under 100%x%"
  sleep 4
  [ -f "$pct/uninstall.exe" ] || fail "uninstall.exe under 100%x% was deleted"
  [ ! -e "$pct/launcher.exe" ] && [ ! -e "$pct/ISOs GO HERE" ] || fail "the files under 100%x% stayed"
  [ -f "$home/100y/keep.txt" ] || fail "something outside the folder changed"
  true
}

uninstall_dialogs() {
  local links; links=$(winpath "$home/links")
  local inst=$home/inst
  install_into "$inst"
  mkdir -p "$inst/vosk12/game" "$inst/dravik12"; echo code >"$inst/vosk12/game/default.xex"

  # Cancel changes nothing.
  start_setup "$inst/uninstall.exe" "/SHORTCUTS=$links"
  wait_text "Remove Galvoran?"
  shows "the question with games" \
    "The games' files that were copied from your ISOs can stay for next time. Your saves and your ISOs are never removed." \
    "[100] Remove, keep the games" "[101] Remove the games too" "[2] Cancel"
  click 2
  end_setup 2
  check_install "$inst"

  # "Remove the games too", then the goodbye naming the shared folder.
  start_setup "$inst/uninstall.exe" "/SHORTCUTS=$links"
  wait_text "Remove Galvoran?"
  click 101
  wait_text "Galvoran is removed"
  local shared; shared=$(wine cmd /c echo "%LOCALAPPDATA%" 2>/dev/null | tr -d '\r')
  grep -qF "Your saves are still in $shared\OstrelShared." "$home/dialog.txt" || fail "goodbye: $(cat "$home/dialog.txt")"
  click 1
  end_setup 0
  [ ! -e "$inst/vosk12" ] && [ ! -e "$inst/dravik12" ] || fail "the games stayed"

  # Without games: "Remove" and "Cancel" with the shorter text.
  local bare=$home/bare
  install_into "$bare"
  start_setup "$bare/uninstall.exe" "/SHORTCUTS=$links"
  wait_text "Remove Galvoran?"
  grep -qF "[0] Your saves and your ISOs are never removed." "$home/dialog.txt" || fail "question without games: $(cat "$home/dialog.txt")"
  grep -qF "[100] Remove" "$home/dialog.txt" && grep -qF "[2] Cancel" "$home/dialog.txt" &&
    ! grep -qF "[101]" "$home/dialog.txt" || fail "buttons without games: $(cat "$home/dialog.txt")"
  click 2
  end_setup 2
  true
}

case $mode in
  silent) silent ;;
  dialogs) dialogs ;;
  uninstall) uninstall ;;
  uninstall-dialogs) uninstall_dialogs ;;
  *) fail "unknown mode $mode" ;;
esac
echo "setup $mode: passed"
