#!/usr/bin/env bash
# Cross-builds libogg, libvorbis and libvorbisfile as static i686 MinGW
# libraries from Debian's source packages into build/deps/win32-prefix.
set -euo pipefail

source "$(dirname "$0")/cross-build-common.sh"
stamp="$prefix/.complete"
[ -f "$stamp" ] && exit 0
cd "$src_dir"

ogg_src=$(fetch_source libogg)
vorbis_src=$(fetch_source libvorbis)
build_one "$ogg_src" -DINSTALL_DOCS=OFF
build_one "$vorbis_src" -DINSTALL_DOCS=OFF -DOGG_INCLUDE_DIR="$prefix/include" -DOGG_LIBRARY="$prefix/lib/libogg.a"
touch "$stamp"
echo "win32 libogg/libvorbis ready in $prefix"
