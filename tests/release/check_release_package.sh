#!/usr/bin/env bash
# Makes the release zip from the build in BUILD_DIR as scripts/package.sh does, and checks it as a
# user receives it: what it holds, that its programs import only Windows' own DLLs, and that the
# zipped programs start in a Wine prefix that has never seen Velmora. Needs the X display in DISPLAY.
# Usage: check_release_package.sh BUILD_DIR CPACK OBJDUMP
set -euo pipefail
packageBuildDir="$1"
cpack="$2"
objdump="$3"
: "${DISPLAY:?needs an X display; run it through scripts/test.sh}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# For WaitForVelmoraWindow and CloseVelmora.
source "$here/../../scripts/common.sh"

wine=/usr/lib/wine/wine64
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-release.XXXXXX")"
cleanUp() {
  WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanUp EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

"$cpack" --config "$packageBuildDir/CPackConfig.cmake" -B "$work/package" >/dev/null
zips=("$work"/package/velmora-*-win64.zip)
[ -f "${zips[0]}" ] || fail "cpack made no velmora-*-win64.zip"
zip="${zips[0]}"
folder="$(basename "$zip" .zip)"

expected="$(printf '%s\n' "$folder/README.md" "$folder/docs/main-window.png" "$folder/licenses/TagLib.txt" \
  "$folder/licenses/Velmora.txt" "$folder/licenses/uchardet.txt" "$folder/velmora-cli.exe" "$folder/velmora.exe")"
# CMake reads zip files itself, so the check needs no unzip program.
actual="$(cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort)"
[ "$actual" = "$expected" ] || fail "the zip holds:"$'\n'"$actual"$'\n'"instead of:"$'\n'"$expected"
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip")
unpacked="$work/unzipped/$folder"
grep -q "Mozilla Public License" "$unpacked/licenses/TagLib.txt" || fail "TagLib's licence text is not its MPL"
cmp -s "$unpacked/licenses/Velmora.txt" "$here/../../LICENSE" || fail "Velmora's licence is not LICENSE"

cmake -DOBJDUMP="$objdump" "-DPROGRAMS=$unpacked/velmora.exe;$unpacked/velmora-cli.exe" \
  -P "$here/../../cmake/check_imports.cmake" >/dev/null || fail "a zipped program needs a DLL Windows does not have"

# A prefix of its own, as a Windows machine that has never run Velmora.
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
mkdir -p "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
# No window manager runs on the test display (see scripts/common.sh).
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

statePath="$("$wine" "$unpacked/velmora-cli.exe" state path 2>/dev/null | tr -d '\r')" ||
  fail "velmora-cli.exe did not run"
case "$statePath" in
  *'\Velmora\state.json') ;;
  *) fail "velmora-cli.exe state path printed '$statePath'" ;;
esac

"$wine" "$unpacked/velmora.exe" >/dev/null 2>&1 &
velmoraPid=$!
WaitForVelmoraWindow "$velmoraPid" >/dev/null || fail "the zipped velmora.exe showed no main window"
CloseVelmora "$velmoraPid"
echo "release package $(basename "$zip") checked"
