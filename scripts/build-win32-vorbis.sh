#!/usr/bin/env bash
# Cross-builds libogg, libvorbis and libvorbisfile as static i686 MinGW
# libraries from Debian's source packages into build/deps/win32-prefix.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
deps_dir="$here/build/deps"
prefix="$deps_dir/win32-prefix"
toolchain="$here/cmake/mingw-i686.cmake"
stamp="$prefix/.complete"

[ -f "$stamp" ] && exit 0

src_dir="$deps_dir/src"
mkdir -p "$src_dir" "$prefix"
cd "$src_dir"

fetch_source() {
  local name=$1
  if ! ls -d "$src_dir/$name"-*/ >/dev/null 2>&1; then
    if ! apt-get source -qq "$name" >/dev/null 2>&1; then
      apt-get update -qq
      apt-get source -qq "$name"
    fi
  fi
  ls -d "$src_dir/$name"-*/ | head -n 1
}

build_one() {
  local src=$1; shift
  local bld="$src/_build-win32"
  cmake -S "$src" -B "$bld" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_TESTING:BOOL=OFF -DINSTALL_DOCS=OFF -DINSTALL_PKG_CONFIG_MODULE=ON \
    "$@" >/dev/null
  cmake --build "$bld" >/dev/null
  cmake --install "$bld" >/dev/null
}

ogg_src=$(fetch_source libogg)
vorbis_src=$(fetch_source libvorbis)
build_one "$ogg_src"
build_one "$vorbis_src" -DOGG_INCLUDE_DIR="$prefix/include" -DOGG_LIBRARY="$prefix/lib/libogg.a"
touch "$stamp"
echo "win32 libogg/libvorbis ready in $prefix"
