#!/usr/bin/env bash
# Sets up the machine, builds Velmora and starts it under Wine on the current display.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

BuildVelmora
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
wineExec="$root/scripts/wine-exec.sh"

echo "Velmora's main window is still being built; here is its command-line tool on a sample playlist:"
sample="$(mktemp -d)"
trap 'rm -rf "$sample"' EXIT
printf '#EXTM3U\r\n#EXTINF:215,Nils Frahm - Says\r\nMusic/Says.flac\r\n#EXTINF:-1,Caf\xC3\xA9 del Mar\r\nfile:///D:/Chill/Caf%%C3%%A9%%20del%%20Mar.mp3\r\n' \
  > "$sample/Road Trip.m3u8"
"$wineExec" "$buildDir/bin/velmora-cli.exe" import "Z:${sample//\//\\}\\Road Trip.m3u8"
