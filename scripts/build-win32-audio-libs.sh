#!/usr/bin/env bash
# Cross-builds libsndfile (no external codecs), libsoxr and libmpg123 as
# static i686 MinGW libraries from Debian's source packages into
# build/deps/win32-prefix, for the decoders of the win32 test host.
set -euo pipefail

source "$(dirname "$0")/cross-build-common.sh"
stamp="$prefix/.audio-libs-complete"
[ -f "$stamp" ] && exit 0
cd "$src_dir"

sndfile_src=$(fetch_source libsndfile)
soxr_src=$(fetch_source libsoxr)
mpg123_src=$(fetch_source mpg123)

# WAV reading only: no FLAC, Vorbis, Opus or MPEG inside libsndfile.
build_one "$sndfile_src" -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
  -DBUILD_EXAMPLES=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF -DBUILD_REGTEST=OFF
build_one "$soxr_src" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF \
  -DWITH_LSR_BINDINGS=OFF
build_one "${mpg123_src%/}/ports/cmake" -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF \
  -DNETWORK=OFF
touch "$stamp"
echo "win32 libsndfile/libsoxr/libmpg123 ready in $prefix"
