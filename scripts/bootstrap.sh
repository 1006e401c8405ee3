#!/usr/bin/env bash
# Installs what Velmora needs on a Debian machine and builds its libraries
# (TagLib 2, uchardet and GoogleTest) for the 64-bit Windows target into a cache prefix
# outside the clone, with copies of the header-only JSON libraries the state
# benchmark compares against (RapidJSON, nlohmann/json). A finished prefix is
# reused; remove the cache to rebuild it.
#
# Prints nothing but progress; the prefix path is written to standard output
# as the last line so callers can pass it to CMake.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
cacheDir="${VELMORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora}"
taglibVersion=2.0.2
uchardetVersion=0.0.8
# Bump when the way the prefix is built changes, so old caches are rebuilt.
prefixRevision=2
prefix="$cacheDir/mingw64-taglib$taglibVersion-r$prefixRevision"

packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  libz-mingw-w64-dev libutfcpp-dev googletest
  rapidjson-dev nlohmann-json3-dev
  wine64 xvfb
  fonts-wine x11-utils x11-apps netpbm
  fonts-ipafont-gothic  # Japanese glyphs in the window pictures
)

log() { echo "bootstrap: $*" >&2; }

asRoot() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

installPackages() {
  local missing=()
  for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return
  fi
  log "installing ${missing[*]}"
  asRoot apt-get update -q >&2
  asRoot env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# TagLib 2 is not in this Debian release, and uchardet comes as source only; the
# newer release ships both. A private apt configuration fetches them without
# touching the machine's sources.
downloadSource() {
  local work="$1" package="$2"
  local aptDir="$cacheDir/apt"
  mkdir -p "$aptDir/lists/partial" "$aptDir/cache/archives/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian trixie main" \
    > "$aptDir/sources.list"
  local aptOptions=(
    -o "Dir::Etc::SourceList=$aptDir/sources.list"
    -o "Dir::Etc::SourceParts=-"
    -o "Dir::State::Lists=$aptDir/lists"
    -o "Dir::Cache=$aptDir/cache"
    -o "APT::Sandbox::User=root"
  )
  log "downloading the $package source"
  apt-get "${aptOptions[@]}" update -q >&2
  (cd "$work" && apt-get "${aptOptions[@]}" source --download-only --tar-only "$package/trixie" >&2)
}

# Configures, builds and installs a CMake project as a static 64-bit Windows library into the
# prefix: buildForWindows SOURCE BUILD [extra CMake options...].
buildForWindows() {
  local source="$1" build="$2"
  shift 2
  cmake -S "$source" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >&2
  cmake --build "$build" >&2
  cmake --install "$build" >&2
}

buildTaglib() {
  local work="$1"
  downloadSource "$work" taglib
  local tarball
  tarball="$(ls "$work"/taglib_"$taglibVersion".orig.tar.* | head -n 1)"
  mkdir -p "$work/taglib"
  tar -xf "$tarball" -C "$work/taglib" --strip-components=1
  log "building TagLib for Windows"
  buildForWindows "$work/taglib" "$work/taglib-build" \
    -DBUILD_TESTING=OFF -DBUILD_EXAMPLES=OFF -DBUILD_BINDINGS=OFF \
    -DWITH_ZLIB=ON -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
    -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
    -Dutf8cpp_INCLUDE_DIR=/usr/include/utf8cpp
  mkdir -p "$prefix/share/licenses/taglib"
  cp "$work/taglib/COPYING.MPL" "$work/taglib/COPYING.LGPL" "$prefix/share/licenses/taglib/"
}

# The charset detector that tells a Western 8-bit .m3u file from a Japanese one.
buildUchardet() {
  local work="$1"
  downloadSource "$work" uchardet
  mkdir -p "$work/uchardet"
  tar -xf "$work"/uchardet_"$uchardetVersion".orig.tar.* -C "$work/uchardet" --strip-components=1
  log "building uchardet for Windows"
  buildForWindows "$work/uchardet" "$work/uchardet-build" -DBUILD_BINARY=OFF
  mkdir -p "$prefix/share/licenses/uchardet"
  cp "$work/uchardet/COPYING" "$prefix/share/licenses/uchardet/"
  touch "$prefix/.uchardet-complete"
}

buildGoogleTest() {
  local work="$1"
  log "building GoogleTest for Windows"
  buildForWindows /usr/src/googletest "$work/googletest-build" -Dgtest_force_shared_crt=ON
}

# The cross build must not search /usr/include (it would find glibc's headers), so the
# header-only libraries are copied into the prefix with package files that find them there.
installHeaderLibraries() {
  log "copying RapidJSON and nlohmann/json into the prefix"
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -R /usr/include/rapidjson "$prefix/include/rapidjson"
  cp -R /usr/include/nlohmann "$prefix/include/nlohmann"
  # nlohmann_json's targets file finds its headers relative to its own location.
  cp -R /usr/share/cmake/nlohmann_json "$prefix/share/cmake/nlohmann_json"
  # Debian's RapidJSONConfig.cmake names /usr/include outright; this one names the prefix.
  mkdir -p "$prefix/share/cmake/RapidJSON"
  cp /usr/share/cmake/RapidJSON/RapidJSONConfigVersion.cmake "$prefix/share/cmake/RapidJSON/"
  cat > "$prefix/share/cmake/RapidJSON/RapidJSONConfig.cmake" <<'EOF'
get_filename_component(RAPIDJSON_INCLUDE_DIRS "${CMAKE_CURRENT_LIST_DIR}/../../../include" ABSOLUTE)
set(RapidJSON_INCLUDE_DIRS "${RAPIDJSON_INCLUDE_DIRS}")
EOF
  mkdir -p "$prefix/share/licenses/rapidjson" "$prefix/share/licenses/nlohmann_json"
  cp /usr/share/doc/rapidjson-dev/copyright "$prefix/share/licenses/rapidjson/"
  cp /usr/share/doc/nlohmann-json3-dev/copyright "$prefix/share/licenses/nlohmann_json/"
}

installPackages

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ ! -f "$prefix/.complete" ]; then
  rm -rf "$prefix"
  buildTaglib "$work"
  buildGoogleTest "$work"
  installHeaderLibraries
  touch "$prefix/.complete"
  log "dependencies ready in $prefix"
fi
# Added later than the others: a prefix built before gets it on its own.
if [ ! -f "$prefix/.uchardet-complete" ]; then
  buildUchardet "$work"
fi

echo "$prefix"
