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
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-screenshot.XXXXXX")"

BuildVelmora

unset VELMORA_USE_DISPLAY
trap 'StopWindowsSession; rm -rf "$work"' EXIT
StartWindowsSession
PrepareSessionDisplay
StartSampleVelmora "${2:-96}" "${3:-en}" "$work"
windowId="$(WaitForVelmoraWindow "$velmoraPid")"
SaveWindowPicture "$windowId" "$output"
CloseVelmora "$velmoraPid"
echo "$output"
