#!/usr/bin/env bash
# Lists every binary of the release zip, one a line: its file name, where
# the win32 build has it and the linker's map of it. Tornello.mfx,
# tornello-play.exe and the stand-in MMFS2.dll come from the build folder;
# the libraries' DLLs are those that tornello-play-dlls.txt names, each
# with its map in the maps folder beside the prefix's bin folder.
# usage: shipped-binaries.sh WIN32_BUILD_DIR
set -euo pipefail
build=$1
list="$build/tornello-play-dlls.txt"
[ -s "$list" ] || { echo "shipped-binaries: $list is missing: build the win32 preset first" >&2; exit 1; }

for name in Tornello.mfx tornello-play.exe MMFS2.dll; do
  echo "$name $build/$name $build/${name%.*}.map"
done
while read -r dll; do
  [ -n "$dll" ] || continue
  echo "$(basename "$dll") $dll $(dirname "$(dirname "$dll")")/maps/$(basename "$dll").map"
done <"$list"
