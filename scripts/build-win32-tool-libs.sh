#!/usr/bin/env bash
# Cross-builds the libraries of tornello-play.exe for i686 MinGW from
# Debian's source packages, at the versions pinned in
# scripts/source-versions.txt, into build/deps/win32-tool-prefix: the LGPL
# ones (libsndfile, libsoxr, libmpg123, TagLib) as DLLs that ship beside the
# tool; FFTW (in double precision for the tool's spectra, in single
# precision for aubio) and aubio, which tracks the beats, as static
# libraries (scripts/aubio/CMakeLists.txt builds aubio). Every DLL links the
# C and C++ runtimes
# statically, as the tool does, so that the tool's folder needs no MinGW
# runtime DLL.
set -euo pipefail

source "$(dirname "$0")/cross-build-common.sh"
build_name=win32-tool
prefix="$deps_dir/win32-tool-prefix"
# aubio: its upstream tarball only (fetch_upstream_source).
debian_packages=(libsndfile libsoxr mpg123 taglib fftw3)
packages=("${debian_packages[@]}" aubio)
stamp="$stamp_dir/win32-tool-libs"
recipe_files+=("$here/scripts/aubio/CMakeLists.txt")
if stamp_is_current "$stamp" "${packages[@]}"; then
  echo "win32 tool libraries are up to date in $prefix"
  exit 0
fi

# A package that another script has unpacked already is checked again and
# built from that tree (its build directory is this target's own), so that
# a build running from the other script never loses its sources.
for package in "${debian_packages[@]}"; do
  if [ -d "$(unpacked "$package")" ]; then
    verify_source "$package"
  else
    fetch_source "$package"
  fi
done

# Each DLL's linker map goes into $prefix/maps (named after the DLL), for
# the check that every library linked into the release has its notice.
maps="$prefix/maps"
mkdir -p "$maps" || die "cannot make $maps"
static_runtime="-static -static-libgcc -static-libstdc++ -Wl,-Map=$maps"
shared=(-DBUILD_SHARED_LIBS=ON "-DCMAKE_SHARED_LINKER_FLAGS=$static_runtime")

# WAV reading only, as in the test host's static build.
build_one "$(unpacked libsndfile)" "${shared[@]}" -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
  -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF \
  -DBUILD_REGTEST=OFF
build_one "$(unpacked libsoxr)" "${shared[@]}" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
  -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF
build_one "$(unpacked mpg123)/ports/cmake" "${shared[@]}" -DBUILD_PROGRAMS=OFF \
  -DBUILD_LIBOUT123=OFF -DNETWORK=OFF
# Ogg Vorbis comments only: no zlib (its compressed ID3 frames are not read).
# Debian's patch includes <utf8/checked.h> from its libutfcpp-dev; the
# cross-build takes the same headers from the copy that upstream bundles.
taglib_src=$(unpacked taglib)
utf8_include="$taglib_src/_utf8-include"
mkdir -p "$utf8_include" || die "cannot make $utf8_include"
ln -sfn "$taglib_src/3rdparty/utf8-cpp" "$utf8_include/utf8" || die "cannot link $utf8_include/utf8"
build_one "$taglib_src" "${shared[@]}" "-DCMAKE_CXX_FLAGS=-I$utf8_include" -DWITH_ZLIB=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_BINDINGS=OFF -DBUILD_TESTS=OFF
# Double precision, as tools/Fftw.cpp plans it. MinGW has no memalign:
# FFTW aligns its arrays with its own allocator, as it advises for Windows.
build_one "$(unpacked fftw3)" -DCMAKE_C_FLAGS=-DWITH_OUR_MALLOC -DENABLE_THREADS=OFF -DENABLE_OPENMP=OFF -DBUILD_TESTS=OFF \
  -DENABLE_SSE2=ON
build_name=win32-tool-float
build_one "$(unpacked fftw3)" -DCMAKE_C_FLAGS=-DWITH_OUR_MALLOC -DENABLE_THREADS=OFF -DENABLE_OPENMP=OFF -DBUILD_TESTS=OFF \
  -DENABLE_SSE=ON -DENABLE_FLOAT=ON
build_name=win32-tool
fetch_upstream_source aubio
cp "$here/scripts/aubio/CMakeLists.txt" "$(unpacked aubio)/" || die "cannot copy aubio's build recipe"
build_one "$(unpacked aubio)" -DFFTW3F_INCLUDE_DIR="$prefix/include"
write_stamp "$stamp" "${packages[@]}"
echo "win32 tool libraries ready in $prefix"
