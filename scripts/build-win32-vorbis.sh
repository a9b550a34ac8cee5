#!/usr/bin/env bash
# Cross-builds libogg, libvorbis and libvorbisfile as static i686 MinGW
# libraries from Debian's source packages, at the versions pinned in
# scripts/source-versions.txt, into build/deps/win32-prefix.
set -euo pipefail

source "$(dirname "$0")/cross-build-common.sh"
build_ogg_vorbis win32-vorbis win32
