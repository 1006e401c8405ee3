#!/usr/bin/env bash
# Runs one Windows program under Wine. scripts/test.sh provides a fresh WINEPREFIX and an
# Xvfb DISPLAY for every run; without a WINEPREFIX a shared prefix in the cache is used,
# created on first use.
set -euo pipefail
export WINEDEBUG="${WINEDEBUG:--all}"
# Keeps wineboot from offering to install Mono and Gecko.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
export WINEARCH=win64
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="${VELMORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora}/wineprefix"
  if [ ! -f "$WINEPREFIX/.velmora-ready" ]; then
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
    # Debian's Wine leaves Marlett out of a new prefix; caption buttons and menu check marks need it.
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    touch "$WINEPREFIX/.velmora-ready"
  fi
fi
exec /usr/lib/wine/wine64 "$@"
