#!/usr/bin/env bash
# Makes the README's picture of the main window, docs/main-window.png: builds Velmora, gives a
# fresh Wine prefix the sample library in scripts/screenshot_library.json as its state file,
# runs Velmora on a private virtual display and saves its main window.
#
#   scripts/make_screenshot.sh            # writes docs/main-window.png
#   scripts/make_screenshot.sh OUT.png    # writes it elsewhere
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

output="$(realpath -m "${1:-$root/docs/main-window.png}")"
library="$root/scripts/screenshot_library.json"

BuildVelmora

unset VELMORA_USE_DISPLAY
trap StopWindowsSession EXIT
StartWindowsSession
PrepareSessionDisplay

# Through state normalize, so the prefix holds the library exactly as Velmora itself stores it.
cli="$buildDir/bin/velmora-cli.exe"
statePath="$(/usr/lib/wine/wine64 "$cli" state path | tr -d '\r')"
[ -n "$statePath" ] || { echo "The state file's place is unknown" >&2; exit 1; }
/usr/lib/wine/wine64 "$cli" state normalize "Z:${library//\//\\}" "$statePath"

/usr/lib/wine/wine64 "$buildDir/bin/velmora.exe" >/dev/null 2>&1 &
velmoraPid=$!
windowId="$(WaitForVelmoraWindow "$velmoraPid")"
SaveWindowPicture "$windowId" "$output"
CloseVelmora "$velmoraPid"
echo "$output"
