# Shared steps of the static i686 cross-builds from Debian's source
# packages: fetching a source package and building it with CMake into the
# win32 prefix. Sourced by the build-win32-*.sh scripts.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps_dir="$here/build/deps"
prefix="$deps_dir/win32-prefix"
toolchain="$here/cmake/mingw-i686.cmake"
src_dir="$deps_dir/src"
mkdir -p "$src_dir" "$prefix"

# Unpacks a source package. When apt-get source cannot finish (the mirror
# may lack an upstream signature file that the .dsc lists), the upstream
# tarball it did download is unpacked after its checksum from the .dsc
# has been verified.
fetch_source() {
  local name=$1
  if ! ls -d "$src_dir/$name"-*/ >/dev/null 2>&1; then
    if ! apt-get source -qq "$name" >/dev/null 2>&1; then
      apt-get update -qq
      apt-get source -qq "$name" >/dev/null 2>&1 || true
    fi
    if ! ls -d "$src_dir/$name"-*/ >/dev/null 2>&1; then
      local dsc tarball sum
      dsc=$(ls "$src_dir/$name"_*.dsc | head -n 1)
      tarball=$(ls "$src_dir/$name"_*.orig.tar.* | grep -v '\.asc$' | head -n 1)
      sum=$(awk '/^Checksums-Sha256:/{f=1;next} /^[^ ]/{f=0} f' "$dsc" |
            awk -v t="$(basename "$tarball")" '$3==t{print $1}')
      echo "$sum  $tarball" | sha256sum -c --quiet -
      tar -xf "$tarball"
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
    -DBUILD_TESTING:BOOL=OFF \
    "$@" >/dev/null
  cmake --build "$bld" >/dev/null
  cmake --install "$bld" >/dev/null
}
