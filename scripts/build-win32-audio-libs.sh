#!/usr/bin/env bash
# Cross-builds libsndfile (no external codecs), libsoxr and libmpg123 as
# static i686 MinGW libraries from Debian's source packages, at the versions
# pinned in scripts/source-versions.txt, into build/deps/win32-prefix, for
# the decoders of the win32 test host.
set -euo pipefail

source "$(dirname "$0")/cross-build-common.sh"
packages=(libsndfile libsoxr mpg123)
stamp="$stamp_dir/win32-audio-libs"
if stamp_is_current "$stamp" "${packages[@]}"; then
  echo "win32 libsndfile/libsoxr/libmpg123 are up to date in $prefix"
  exit 0
fi

fetch_source libsndfile
fetch_source libsoxr
fetch_source mpg123

# WAV reading only: no FLAC, Vorbis, Opus or MPEG inside libsndfile.
build_one "$(unpacked libsndfile)" -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
  -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF \
  -DBUILD_REGTEST=OFF
build_one "$(unpacked libsoxr)" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF \
  -DWITH_LSR_BINDINGS=OFF
build_one "$(unpacked mpg123)/ports/cmake" -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF \
  -DNETWORK=OFF
write_stamp "$stamp" "${packages[@]}"
echo "win32 libsndfile/libsoxr/libmpg123 ready in $prefix"
