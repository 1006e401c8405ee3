#!/usr/bin/env bash
# Sets up the machine, builds Velmora and starts it under Wine on the current display.
# Without a usable display, Velmora runs once on a private virtual display instead, and a
# picture of its main window is saved and its path printed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

BuildVelmora
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
velmora="$buildDir/bin/velmora.exe"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$root/scripts/wine-exec.sh" "$velmora"
fi

# A Wine server started without a display keeps every window off it, so the virtual display
# comes first and this run gets a prefix of its own rather than the shared one.
picture="$buildDir/velmora-main-window.png"
unset VELMORA_USE_DISPLAY
trap StopWindowsSession EXIT
StartWindowsSession
PrepareSessionDisplay
/usr/lib/wine/wine64 "$velmora" >/dev/null 2>&1 &
velmoraPid=$!
windowId="$(WaitForVelmoraWindow "$velmoraPid")"
SaveWindowPicture "$windowId" "$picture"
CloseVelmora "$velmoraPid"
echo "No display was found, so Velmora ran on a private virtual display; this is what its main window looks like: $picture"
