# Shared by the start, test, benchmark and screenshot scripts: sets up, configures, builds and runs.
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

# An Xvfb display (of screenSize, 1280x1024 unless set) and a fresh 64-bit Wine prefix for this run,
# both removed by StopWindowsSession.
StartWindowsSession() {
  sessionDir="$(mktemp -d "${TMPDIR:-/tmp}/velmora-session.XXXXXX")"
  if [ -z "${VELMORA_USE_DISPLAY:-}" ]; then
    Xvfb -displayfd 3 -screen 0 "${screenSize:-1280x1024}x24" -nolisten tcp 3>"$sessionDir/display" >/dev/null 2>&1 &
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
  # No window manager runs on the test display, so Wine would wait two seconds for every window
  # it hides; windows it does not hand to a manager are hidden at once.
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # A network share for the tests: Wine maps \\velmora-test\share to this folder.
  mkdir -p "$sessionDir/share" "$WINEPREFIX/dosdevices/unc/velmora-test"
  ln -s "$sessionDir/share" "$WINEPREFIX/dosdevices/unc/velmora-test/share"
}

StopWindowsSession() {
  [ -n "${WINEPREFIX:-}" ] && /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -n "${xvfbPid:-}" ] && kill "$xvfbPid" 2>/dev/null || true
  [ -n "${sessionDir:-}" ] && rm -rf "$sessionDir"
}

# The X window id of Velmora's window captioned $2 ("Velmora", its main window's, unless given)
# once it is shown on $DISPLAY. Fails when the program (process id $1) ends first or no window
# shows within two minutes.
WaitForVelmoraWindow() {
  local pid="$1" caption="${2:-Velmora}" candidates id
  for _ in $(seq 1200); do
    kill -0 "$pid" 2>/dev/null || { echo "Velmora ended before its window appeared" >&2; return 1; }
    # Top-level windows of a Wine program are children of the root window, named by their caption;
    # xwininfo prints a name that is not ASCII only in a UTF-8 locale.
    candidates="$(LC_ALL=C.UTF-8 xwininfo -root -children 2>/dev/null |
      awk -v name="\"$caption\": (" '$1 ~ /^0x[0-9a-f]+$/ && index($0, name) { print $1 }' || true)"
    for id in $candidates; do
      if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  echo "Velmora's window \"$caption\" did not appear" >&2
  return 1
}

# Saves X window $1 as the PNG file $2. A window is still painting for a moment after it shows,
# so the picture is taken once two in a row agree; one of a single colour counts as a failure.
SaveWindowPicture() {
  local id="$1" file="$2" work previous current
  work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-picture.XXXXXX")"
  previous="$work/a.ppm"
  current="$work/b.ppm"
  : > "$previous"
  for _ in $(seq 30); do
    sleep 0.5
    xwd -silent -id "$id" | xwdtopnm 2>/dev/null > "$current"
    if [ -s "$current" ] && cmp -s "$previous" "$current"; then
      break
    fi
    mv "$current" "$previous"
  done
  [ -s "$current" ] || mv "$previous" "$current"
  if [ "$(ppmhist -noheader "$current" 2>/dev/null | wc -l)" -lt 2 ]; then
    echo "The picture of the window is blank" >&2
    rm -rf "$work"
    return 1
  fi
  mkdir -p "$(dirname "$file")"
  pnmtopng -compression 9 "$current" > "$file"
  rm -rf "$work"
}

# Closes Velmora (process id $1) the way a user would, by asking its windows to close, and waits
# for it to end; forced only if it has not ended after twenty seconds.
CloseVelmora() {
  local pid="$1"
  /usr/lib/wine/wine64 taskkill /im velmora.exe >/dev/null 2>&1 || true
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "Velmora did not close; ending it" >&2
    /usr/lib/wine/wine64 taskkill /f /im velmora.exe >/dev/null 2>&1 || true
  fi
  wait "$pid" 2>/dev/null || true
}

# Readies the session's prefix for showing Velmora on its private display. Debian's Wine leaves the
# fonts of fonts-wine out of a new prefix, so the caption buttons would miss their Marlett symbols
# (only Marlett is added: Wine's own Tahoma lacks glyphs the system fonts have); as no window
# manager runs there, Wine draws title bars and frames itself; and the fonts Wine draws text and
# captions with, DejaVu Sans and its bold, have no Japanese, so their missing glyphs are linked to
# IPA Gothic (Latin text is unchanged).
PrepareSessionDisplay() {
  local face
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  for face in 'DejaVu Sans' 'DejaVu Sans Bold'; do
    /usr/lib/wine/wine64 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null 2>&1
  done
}

# Starts the built velmora.exe in the session, after PrepareSessionDisplay, at DPI $1 in language
# $2 (en or ja) with the sample library scripts/screenshot_library.json, whose music files are made
# (empty) under folder $3, so no track shows as missing; sets velmoraPid. With $4 "scaled", the main
# window's place and size, which are stored in screen pixels, are scaled from 96 DPI to $1.
StartSampleVelmora() {
  local dpi="$1" language="$2" work="$3" cli="$buildDir/bin/velmora-cli.exe" library="$3/library.json" statePath
  local scale=96
  [ "${4:-}" = scaled ] && scale="$dpi"
  mkdir -p "$work/d"
  sed "s/\"language\": \"en\"/\"language\": \"$language\"/" "$root/scripts/screenshot_library.json" |
    perl -pe "s/(\"window(?:X|Y|Width|Height)\": )(\d+)/\$1 . int(\$2 * $scale \/ 96)/e" > "$library"
  # Wine reads the screen's DPI when a program starts.
  /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  # The sample library's music lives on D:.
  ln -sfn "$work/d" "$WINEPREFIX/dosdevices/d:"
  grep -o '"path": "D:[^"]*"' "$library" | sed 's/^"path": "D://; s/"$//; s/\\\\/\//g' | while read -r file; do
    mkdir -p "$work/d$(dirname "$file")"
    : > "$work/d$file"
  done
  # Through state normalize, so the prefix holds the library exactly as Velmora itself stores it.
  statePath="$(/usr/lib/wine/wine64 "$cli" state path | tr -d '\r')"
  [ -n "$statePath" ] || { echo "The state file's place is unknown" >&2; return 1; }
  /usr/lib/wine/wine64 "$cli" state normalize "Z:${library//\//\\}" "$statePath"
  /usr/lib/wine/wine64 "$buildDir/bin/velmora.exe" >/dev/null 2>&1 &
  velmoraPid=$!
}
