#!/usr/bin/env bash
# Installs every build and test dependency on a Debian 12 machine, as root:
# the Debian packages, then the win32 libraries cross-built from pinned
# sources. Each step's output goes to a log under build/logs; the terminal
# gets one line per step, and the log's end and path when a step fails.
# Safe to run again: each step checks whether its work is already done.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
logs="$here/build/logs"
step="$here/scripts/step.sh"

"$step" "set-up: Debian packages" "$logs/setup-packages.log" \
  "$here/scripts/install-packages.sh"
# Static i686 builds of libogg and libvorbis(file) for the win32 module.
"$step" "set-up: win32 libogg and libvorbis" "$logs/setup-win32-vorbis.log" \
  "$here/scripts/build-win32-vorbis.sh"
# Static i686 builds of libsndfile, libsoxr and libmpg123 for the win32
# test host's decoders.
"$step" "set-up: win32 libsndfile, libsoxr and libmpg123" "$logs/setup-win32-audio-libs.log" \
  "$here/scripts/build-win32-audio-libs.sh"
# i686 builds of tornello-play.exe's libraries: the LGPL ones as DLLs.
"$step" "set-up: win32 libraries of tornello-play.exe" "$logs/setup-win32-tool-libs.log" \
  "$here/scripts/build-win32-tool-libs.sh"
# i686 cairo for tornello-play.exe's pictures: a DLL beside the tool.
"$step" "set-up: win32 cairo for tornello-play.exe" "$logs/setup-win32-picture-libs.log" \
  "$here/scripts/build-win32-picture-libs.sh"
