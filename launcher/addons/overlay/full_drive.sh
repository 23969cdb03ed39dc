#!/bin/bash
# full_drive.sh mount|unmount FOLDER: a 1 MiB tmpfs at FOLDER with the marker
# file "mounted" in it, or that tmpfs taken away again. A refused mount is
# not an error: the test that needs it skips.
set -u
action=$1 folder=$2
case $action in
  mount)
    if mountpoint -q "$folder"; then umount "$folder" || exit 1; fi
    mkdir -p "$folder" && rm -f "$folder/mounted"
    if mount -t tmpfs -o size=1m tmpfs "$folder" 2>/dev/null; then
      touch "$folder/mounted"
    else
      echo "full_drive: the tmpfs mount was refused; the full-drive test will skip"
    fi ;;
  unmount)
    if mountpoint -q "$folder"; then umount "$folder"; fi ;;
esac
exit 0
