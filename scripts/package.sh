#!/usr/bin/env bash
# Sets up the machine, builds Velmora and makes its release zip: velmora.exe, velmora-cli.exe, the
# README and the licence texts. Prints the zip's path.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

BuildVelmora
releaseDir="$buildDir/release"
rm -rf "$releaseDir"
cpack --config "$buildDir/CPackConfig.cmake" -B "$releaseDir" >/dev/null
ls "$releaseDir"/velmora-*-win64.zip
