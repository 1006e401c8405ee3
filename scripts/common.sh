# Shared by the start, test and benchmark scripts: sets up, configures and builds.
# Sourced, not run.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
buildDir="${VELMORA_BUILD_DIR:-$root/build}"

# Installs the Debian packages, builds the dependencies once, then configures and builds Velmora.
BuildVelmora() {
  local prefix
  prefix="$("$root/scripts/bootstrap.sh" | tail -n 1)"
  cmake -S "$root" -B "$buildDir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$buildDir"
}

# An Xvfb display and a fresh 64-bit Wine prefix for this run, both removed by StopWindowsSession.
StartWindowsSession() {
  sessionDir="$(mktemp -d "${TMPDIR:-/tmp}/velmora-session.XXXXXX")"
  if [ -z "${VELMORA_USE_DISPLAY:-}" ]; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$sessionDir/display" >/dev/null 2>&1 &
    xvfbPid=$!
    for _ in $(seq 100); do
      [ -s "$sessionDir/display" ] && break
      sleep 0.1
    done
    [ -s "$sessionDir/display" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(head -n 1 "$sessionDir/display")"
  fi
  export WINEPREFIX="$sessionDir/wineprefix" WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=;mshtml="
  mkdir -p "$WINEPREFIX"
  # One server for the whole run instead of one per test program.
  /usr/lib/wine/wineserver -p
  /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  # A network share for the tests: Wine maps \\velmora-test\share to this folder.
  mkdir -p "$sessionDir/share" "$WINEPREFIX/dosdevices/unc/velmora-test"
  ln -s "$sessionDir/share" "$WINEPREFIX/dosdevices/unc/velmora-test/share"
}

StopWindowsSession() {
  [ -n "${WINEPREFIX:-}" ] && /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -n "${xvfbPid:-}" ] && kill "$xvfbPid" 2>/dev/null || true
  [ -n "${sessionDir:-}" ] && rm -rf "$sessionDir"
}
