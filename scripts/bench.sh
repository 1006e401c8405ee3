#!/usr/bin/env bash
# Builds Velmora and runs the benchmark programs under Wine; each figure is one "bench" line.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

BuildVelmora
trap StopWindowsSession EXIT
StartWindowsSession
for program in "$buildDir"/bin/*_benchmark.exe; do
  /usr/lib/wine/wine64 "$program"
done
