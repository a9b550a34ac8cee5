#!/usr/bin/env bash
# Cross-builds libogg, libvorbis and libvorbisfile as static i686 MinGW
# libraries from Debian's source packages, at the versions pinned in
# scripts/source-versions.txt, into build/deps/win32-prefix.
set -euo pipefail

source "$(dirname "$0")/cross-build-common.sh"
packages=(libogg libvorbis)
stamp="$stamp_dir/win32-vorbis"
if stamp_is_current "$stamp" "${packages[@]}"; then
  echo "win32 libogg/libvorbis are up to date in $prefix"
  exit 0
fi

fetch_source libogg
fetch_source libvorbis
build_one "$(unpacked libogg)" -DINSTALL_DOCS=OFF
build_one "$(unpacked libvorbis)" -DINSTALL_DOCS=OFF -DOGG_INCLUDE_DIR="$prefix/include" \
  -DOGG_LIBRARY="$prefix/lib/libogg.a"
write_stamp "$stamp" "${packages[@]}"
echo "win32 libogg/libvorbis ready in $prefix"
