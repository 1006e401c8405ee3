#!/usr/bin/env bash
# Pictures of the main window at a DPI in both languages, for a person to look over, made with the
# sample library as the README's pictures are.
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
