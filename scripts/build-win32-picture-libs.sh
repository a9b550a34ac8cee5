#!/usr/bin/env bash
# Cross-builds cairo for tornello-play.exe's seam pictures, for i686 MinGW,
# from Debian's source packages at the versions pinned in
# scripts/source-versions.txt, into build/deps/win32-tool-prefix: cairo
# (LGPL) as a DLL that ships beside the tool, with pixman, libpng and zlib
# linked into it statically, as are the C runtime and libgcc. Text goes
# through Windows' own fonts (cairo's win32 font backend), so no fontconfig
# or FreeType is needed.
set -euo pipefail

source "$(dirname "$0")/cross-build-common.sh"
build_name=win32-tool
prefix="$deps_dir/win32-tool-prefix"
packages=(zlib libpng1.6 pixman cairo)
stamp="$stamp_dir/win32-picture-libs"
if stamp_is_current "$stamp" "${packages[@]}"; then
  echo "win32 cairo is up to date in $prefix"
  exit 0
fi
host=i686-w64-mingw32
maps="$prefix/maps"
mkdir -p "$maps" "$prefix/lib" "$prefix/include" || die "cannot make $prefix"

fetch_source zlib
fetch_source libpng1.6
fetch_upstream_source pixman
fetch_source cairo

# zlib: the static library only, compiled as its own MinGW makefile does
# (Debian's tarball leaves that makefile out).
zlib_src=$(unpacked zlib)
zlib_bld="$zlib_src/_build-$build_name"
rm -rf "$zlib_bld" && mkdir -p "$zlib_bld" || die "cannot make $zlib_bld"
for part in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
            inftrees trees uncompr zutil; do
  $host-gcc -O3 -Wall -c "$zlib_src/$part.c" -o "$zlib_bld/$part.o" || die "compiling zlib's $part.c failed"
done
rm -f "$prefix/lib/libz.a"
$host-ar rcs "$prefix/lib/libz.a" "$zlib_bld"/*.o || die "archiving zlib failed"
cp "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$prefix/include/" || die "installing zlib's headers failed"
# libpng's pkg-config file requires zlib's, which only zlib's own
# configure would write.
mkdir -p "$prefix/lib/pkgconfig" || die "cannot make $prefix/lib/pkgconfig"
printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' \
  'Name: zlib' 'Description: zlib compression library' 'Version: 1.2.13' \
  'Libs: -L${libdir} -lz' 'Cflags: -I${includedir}' >"$prefix/lib/pkgconfig/zlib.pc" ||
  die "cannot write zlib.pc"

build_one "$(unpacked libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"

# Configures, builds and installs the SUBDIRS of an autotools project, and
# its pkg-config file, into $prefix; pkg-config looks only there. make gets
# the arguments in make_args.
# usage: build_autotools SRC "SUBDIRS" CONFIGURE-ARGS...
make_args=()
build_autotools() {
  local src=$1 subdirs=$2; shift 2
  local bld="$src/_build-$build_name" dir
  echo "building $src for $build_name"
  rm -rf "$bld" && mkdir -p "$bld" || die "cannot make $bld"
  (cd "$bld" && PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= \
     CPPFLAGS="-I$prefix/include" CFLAGS="-O2" LDFLAGS="-L$prefix/lib" \
     "$src/configure" --host=$host --prefix="$prefix" "$@") || die "configuring $src failed"
  for dir in $subdirs; do
    make -C "$bld/$dir" -j2 "${make_args[@]}" || die "building $src/$dir failed"
    make -C "$bld/$dir" install || die "installing $src/$dir failed"
  done
  # A pkg-config file made at the top (pixman's) is installed from there.
  if grep -q '^install-pkgconfigDATA:' "$bld/Makefile"; then
    make -C "$bld" install-pkgconfigDATA || die "installing $src's pkg-config file failed"
  fi
}

build_autotools "$(unpacked pixman)" pixman --enable-static --disable-shared --disable-gtk \
  --disable-libpng --disable-openmp --disable-timers

# Debian's patches to cairo's autotools inputs (building its perf utilities,
# maintainer mode, ELF symbol exports, a test list) concern its Linux
# packages; the shipped configure and Makefile.in are used as they are,
# marked newer than those inputs so that make does not regenerate them.
# Its patches to the C sources apply.
cairo_src=$(unpacked cairo)
find "$cairo_src" \( -name Makefile.in -o -name configure -o -name aclocal.m4 \
  -o -name config.h.in \) -exec touch {} + || die "cannot touch cairo's generated files"
# The DLL links the runtimes statically (libgcc, winpthreads), as the other
# DLLs do. libtool drops -static-libgcc from LDFLAGS when it links a DLL
# and takes -static as a request for no DLL at all, so make hands -static
# to the compiler driver through libtool's -Wc, which configure's own test
# links would not understand. pass_all: libtool would otherwise refuse to
# link the static pixman, libpng and zlib into the DLL. cairo compiles with
# _FORTIFY_SOURCE, whose checks MinGW takes from GCC's libssp: linked in
# statically too.
make_args=(LDFLAGS="-L$prefix/lib -Wl,-Map=$maps -Wc,-static -Wc,-static-libgcc")
build_autotools "$cairo_src" src --enable-shared --disable-static \
  lt_cv_deplibs_check_method=pass_all LIBS="-lz -l:libssp.a" \
  --enable-win32=yes --enable-win32-font=yes --enable-png=yes \
  --enable-ft=no --enable-fc=no --enable-xlib=no --enable-xlib-xrender=no --enable-xcb=no \
  --enable-quartz=no --enable-script=no --enable-interpreter=no --enable-ps=no --enable-pdf=no \
  --enable-svg=no --enable-gobject=no --enable-trace=no --enable-symbol-lookup=no \
  --enable-full-testing=no --enable-egl=no --enable-glx=no --enable-wgl=no --enable-gl=no
write_stamp "$stamp" "${packages[@]}"
echo "win32 cairo ready in $prefix"
