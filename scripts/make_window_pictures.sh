#!/usr/bin/env bash
# Pictures of every window at a DPI in both languages, for a person to look over, made with the
# sample library as the README's pictures are: the main window, then each secondary window opened
# in the running program by tools/window_command.cpp as the user would open it.
#
#   scripts/make_window_pictures.sh [DPI]    # 192 unless given; writes build/pictures/*.png
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dpi="${1:-192}"
pictures="$buildDir/pictures"
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-pictures.XXXXXX")"

BuildVelmora
cmake --build "$buildDir" --target velmora-window-command
windowCommand=(/usr/lib/wine/wine64 "$buildDir/bin/velmora-window-command.exe")

unset VELMORA_USE_DISPLAY
# A screen as large as one used at such a DPI, so the main window has the size a user there would
# give it and the windows centred on it are whole.
screenSize=3840x2160
trap 'StopWindowsSession; rm -rf "$work"' EXIT
for language in en ja; do
  StartWindowsSession
  PrepareSessionDisplay
  StartSampleVelmora "$dpi" "$language" "$work/$language" scaled
  SaveWindowPicture "$(WaitForVelmoraWindow "$velmoraPid")" "$pictures/main-window-$language-${dpi}dpi.png"
  for name in $("${windowCommand[@]}" list | tr -d '\r'); do
    caption="$("${windowCommand[@]}" open "$name" | tr -d '\r')"
    SaveWindowPicture "$(WaitForVelmoraWindow "$velmoraPid" "$caption")" "$pictures/$name-$language-${dpi}dpi.png"
    "${windowCommand[@]}" close
  done
  CloseVelmora "$velmoraPid"
  StopWindowsSession
done
ls "$pictures"/*-"${dpi}dpi.png"
