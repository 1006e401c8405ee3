#!/usr/bin/env bash
# Runs the end-to-end test program PROGRAM [ARGUMENTS...] in a Wine prefix created for this run and
# removed after it, so velmora.exe starts on a user profile that has never seen it. Needs the X
# display in DISPLAY (scripts/test.sh starts an Xvfb before ctest).
set -euo pipefail
program="$1"
shift
: "${DISPLAY:?needs an X display; run it through scripts/test.sh}"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
prefix="$(mktemp -d "${TMPDIR:-/tmp}/velmora-end-to-end.XXXXXX")"
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG="${WINEDEBUG:--all}"
# Keeps wineboot from offering to install Mono and Gecko.
export WINEDLLOVERRIDES="mscoree=;mshtml="

cleanUp() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanUp EXIT

"$wine" wineboot --init >/dev/null 2>&1
# As in scripts/common.sh: no window manager runs here, so Wine would wait two seconds for every
# window it hides unless it keeps windows to itself.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# The program deletes %LOCALAPPDATA%\Velmora between tests and refuses to run without this.
export VELMORA_END_TO_END_PREFIX="$prefix"
# Every wait in the program is bounded; this bounds the program itself below ctest's timeout.
timeout --kill-after=10 540 "$wine" "$program" --gtest_color=no "$@"
