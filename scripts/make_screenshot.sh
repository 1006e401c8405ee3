#!/usr/bin/env bash
# Makes the README's pictures of the main window: builds Velmora, gives a fresh Wine prefix the
# sample library in scripts/screenshot_library.json as its state file, runs Velmora on a private
# virtual display at a chosen DPI and saves its main window.
#
#   scripts/make_screenshot.sh                   # docs/main-window.png (96 DPI) and docs/main-window-150.png (144 DPI)
#   scripts/make_screenshot.sh OUT.png [DPI [LANGUAGE]]   # one picture; LANGUAGE is en (the default) or ja
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ $# -eq 0 ]; then
  "$0" "$root/docs/main-window.png" 96
  "$0" "$root/docs/main-window-150.png" 144
  exit 0
fi
output="$(realpath -m "$1")"
dpi="${2:-96}"
language="${3:-en}"
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-screenshot.XXXXXX")"
library="$work/library.json"
sed "s/\"language\": \"en\"/\"language\": \"$language\"/" "$root/scripts/screenshot_library.json" > "$library"

BuildVelmora

unset VELMORA_USE_DISPLAY
trap 'StopWindowsSession; rm -rf "$work"' EXIT
StartWindowsSession
PrepareSessionDisplay
# Wine reads the screen's DPI when a program starts.
/usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1

# The sample library's music lives on D:; its files are made there (empty), so no track shows as missing.
mkdir -p "$work/d"
ln -sfn "$work/d" "$WINEPREFIX/dosdevices/d:"
grep -o '"path": "D:[^"]*"' "$library" | sed 's/^"path": "D://; s/"$//; s/\\\\/\//g' | while read -r file; do
  mkdir -p "$work/d$(dirname "$file")"
  : > "$work/d$file"
done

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
