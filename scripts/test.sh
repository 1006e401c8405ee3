#!/usr/bin/env bash
# Sets up the machine, builds Velmora and its tests for Windows, and runs every test under Wine.
# Extra arguments go to ctest (for example -R playlist).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

BuildVelmora
trap StopWindowsSession EXIT
StartWindowsSession
ctest --test-dir "$buildDir" --output-on-failure -j 2 "$@"
