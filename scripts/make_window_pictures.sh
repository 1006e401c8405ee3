#!/usr/bin/env bash
# Pictures of every window at a DPI in both languages, for a person to look over: the main window
# with the sample library, and each secondary window as the text-fit tests open it.
#
#   scripts/make_window_pictures.sh [DPI]    # 192 unless given; writes build/pictures/*.png
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dpi="${1:-192}"
pictures="$buildDir/pictures"
mkdir -p "$pictures"
for language in en ja; do
  "$root/scripts/make_screenshot.sh" "$pictures/main-window-$language-${dpi}dpi.png" "$dpi" "$language"
done

unset VELMORA_USE_DISPLAY
trap StopWindowsSession EXIT
StartWindowsSession
PrepareSessionDisplay
raw="$(mktemp -d "${TMPDIR:-/tmp}/velmora-pictures.XXXXXX")"
VELMORA_WINDOW_PICTURES="Z:${raw//\//\\}" "$root/scripts/run-at-dpi.sh" "$dpi" "$buildDir/bin/main_tests.exe" \
  --gtest_filter='ScreenDpiTest.EverySecondaryWindowShowsItsWholeTextsAtTheScreensDpi' >/dev/null
for bitmap in "$raw"/*.bmp; do
  bmptopnm "$bitmap" 2>/dev/null | pnmtopng -compression 9 > "$pictures/$(basename "${bitmap%.bmp}").png"
done
rm -rf "$raw"
ls "$pictures"
