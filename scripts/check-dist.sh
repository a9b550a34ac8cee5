#!/usr/bin/env bash
# Checks the release zip: make-dist.sh writes it into a scratch directory,
# named after VERSION; unpacked into a fresh folder it holds exactly
# Tornello.mfx, GUIDE.txt, LICENSE and NOTICES.txt, the DLL and the notices
# identical to the win32 build's, the notices naming libogg and libvorbis.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
version=$(head -n1 "$here/VERSION")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$here/scripts/make-dist.sh" "$scratch/dist"
zip="$scratch/dist/tornello-$version.zip"
[ -f "$zip" ] || { echo "no $(basename "$zip") was written"; ls "$scratch/dist"; exit 1; }

mkdir "$scratch/unpacked"
unzip -q "$zip" -d "$scratch/unpacked"
names=$(cd "$scratch/unpacked" && find . -mindepth 1 | sed 's|^\./||' | sort)
expected=$(printf '%s\n' GUIDE.txt LICENSE NOTICES.txt Tornello.mfx)
if [ "$names" != "$expected" ]; then
  echo "the zip holds:"; echo "$names"; echo "expected:"; echo "$expected"
  exit 1
fi
cmp "$scratch/unpacked/Tornello.mfx" "$here/build/win32/Tornello.mfx"
cmp "$scratch/unpacked/NOTICES.txt" "$here/build/win32/NOTICES.txt"
cmp "$scratch/unpacked/LICENSE" "$here/LICENSE"
for library in libogg.a libvorbis.a libstdc++.a; do
  grep -q "^Linked into Tornello.mfx: .*$library" "$scratch/unpacked/NOTICES.txt" ||
    { echo "NOTICES.txt has no notice for $library"; exit 1; }
done
grep -q "LOOPSTART=" "$scratch/unpacked/GUIDE.txt"
echo "$(basename "$zip"): $(tr '\n' ' ' <<<"$names")"
