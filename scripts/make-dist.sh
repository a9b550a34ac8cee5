#!/usr/bin/env bash
# Packs the release for authors: dist/tornello-VERSION.zip holding
# Tornello.mfx and NOTICES.txt as the win32 build made them, the guide for
# authors and the license. Needs the win32 build (make build-win32).
# usage: make-dist.sh [OUT-DIR]   (dist/ by default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out_dir=${1:-$here/dist}
version=$(head -n1 "$here/VERSION")
build="$here/build/win32"

files=("$build/Tornello.mfx" "$build/NOTICES.txt" "$here/docs/GUIDE.txt" "$here/LICENSE")
for f in "${files[@]}"; do
  [ -s "$f" ] || { echo "make-dist: $f is missing: build the win32 preset first" >&2; exit 1; }
done

mkdir -p "$out_dir"
zip="$out_dir/tornello-$version.zip"
rm -f "$zip"
# -j: the files at the zip's top, -X: no Unix owners or extra times.
zip -q -j -X -9 "$zip" "${files[@]}"
echo "$zip: $(stat -c %s "$zip") bytes"
