#!/usr/bin/env bash
# Runs one Windows test program in a Wine process started at another DPI: run-at-dpi.sh DPI PROGRAM
# [ARGUMENTS]. Wine reads the DPI (HKCU\Control Panel\Desktop\LogPixels) when a process starts, so
# the value is set before the program and put back afterwards, for the tests that run next at 96.
# The program learns the DPI it should see from VELMORA_TEST_DPI.
set -euo pipefail
dpi="$1"
shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
key='HKCU\Control Panel\Desktop'

previous="$("$here/wine-exec.sh" reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' |
  awk '$1 == "LogPixels" { print $3 }' || true)"
Restore() {
  if [ -n "$previous" ]; then
    "$here/wine-exec.sh" reg add "$key" /v LogPixels /t REG_DWORD /d "$((previous))" /f >/dev/null 2>&1 || true
  else
    "$here/wine-exec.sh" reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
  fi
}
trap Restore EXIT
"$here/wine-exec.sh" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
VELMORA_TEST_DPI="$dpi" "$here/wine-exec.sh" "$@"
